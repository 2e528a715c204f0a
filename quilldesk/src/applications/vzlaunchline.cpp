/*
 * Turns the launch line into the arguments for starting the designer. SplitLaunchLine cuts the
 * text into fields, VZLaunchLine::Number reads numbers from them on demand, and MakeInitArguments
 * picks fields by their 1-based position, using fixed values instead in local mode.
 */
#include "applications/vzlaunchline.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace {

constexpr char kSeparator[] = " : ";

std::string Trim(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

} // namespace

int ReadLaunchNumber(const std::string& text)
{
    std::string trimmed = Trim(text);
    std::size_t at = 0;
    bool negative = false;
    if (at < trimmed.size() && (trimmed[at] == '+' || trimmed[at] == '-')) negative = trimmed[at++] == '-';
    long long value = 0;
    for (; at < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[at])); ++at) {
        value = value * 10 + (trimmed[at] - '0');
        // Capping at each digit keeps long input from overflowing. The cap is one above INT_MAX so
        // that "-2147483648" still reads exactly; a positive value is cut back to INT_MAX below.
        // "12ab" gives 12 and "-" gives 0.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

int VZLaunchLine::Number(int number) const { return ReadLaunchNumber(Field(number)); }

VZLaunchLine SplitLaunchLine(const char* line)
{
    VZLaunchLine result;
    if (!line || !*line) {
        result.localMode = true;
        return result;
    }
    std::string rest = Trim(line);
    for (std::string& field : result.fields) {
        std::size_t at = rest.find(kSeparator);
        if (at == std::string::npos) {
            // Without a separator behind it a field reads empty, and so does all that follows.
            rest.clear();
            continue;
        }
        // "a : b : c" gives "a" and "b" for the first two fields; "c" has no separator behind it
        // and is dropped.
        field = rest.substr(0, at);
        rest.erase(0, at + std::strlen(kSeparator));
    }
    return result;
}

VZInitArguments MakeInitArguments(const VZLaunchLine& line, int logLevel, int logInterval,
                                  const std::string& contextId, const std::string& encodedPassword)
{
    VZInitArguments args;
    args.notRead1 = line.Number(7);
    args.customerId = line.Number(11);
    args.failAfterInit = line.Number(6);
    args.notRead2 = line.Number(18);
    args.userId = line.Field(9);
    args.logLevel = logLevel;
    args.logInterval = logInterval;
    // In local mode the fields are all empty, so the numbers read above are 0 and the user ID is
    // empty. hasServer stays false.
    if (line.localMode) {
        args.contextId = "2";
        args.locationId = "2";
        args.sslPort = 636;
        args.sslLevel = 0;
        return args;
    }
    args.hasServer = true;
    args.encodedPassword = encodedPassword;
    args.systemName = line.Field(3);
    args.serverAddress = line.Field(5);
    args.contextId = contextId;
    args.locationId = line.Field(14);
    args.sslPort = line.Number(16);
    args.sslLevel = line.Number(17);
    return args;
}
