// A table of recorded goto-line routes: sections named by a scene and a step, one line per
// goto: "start.output>target:" and its segments from the target end as the chain of their
// points (the first segment's to point, then each segment's from point, "x,y"); a segment
// that does not start where the one before it ends is written whole, "[fx,fy,tx,ty]". A line
// equal to the same line of the section before it (of the same scene) is written "=".
// Check compares a page's lines with its section, reporting the first lines that differ;
// with QUILL_WRITE_ROUTE_TABLE set the table is written afresh instead.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/uiprog.h"

// Every goto of the page with its segments, in the page's order of blocks and gotos.
inline std::vector<std::string> RouteLines(const Page* page)
{
    std::vector<std::string> lines;
    for (const PowerBlock* b : page->blocks)
        for (const Goto* g : b->gotos) {
            std::ostringstream line;
            line << b->name << '.' << g->outputName << '>' << (g->target ? g->target->name : "-") << ':';
            const Segment* before = nullptr;
            for (const Segment* s : g->segments) {
                if (!before)
                    line << ' ' << s->toX << ',' << s->toY;
                if (before && (before->fromX != s->toX || before->fromY != s->toY))
                    line << " [" << s->fromX << ',' << s->fromY << ',' << s->toX << ',' << s->toY << ']';
                else
                    line << ' ' << s->fromX << ',' << s->fromY;
                before = s;
            }
            lines.push_back(line.str());
        }
    return lines;
}

class RouteTable {
public:
    explicit RouteTable(std::string path) : path_(std::move(path)), writing_(std::getenv("QUILL_WRITE_ROUTE_TABLE"))
    {
        if (writing_)
            return;
        std::ifstream in(path_);
        EXPECT_TRUE(in) << "no route table at " << path_;
        std::string line, section, previous;
        while (std::getline(in, line)) {
            if (line.rfind("# ", 0) == 0) {
                previous = section;
                section = line.substr(2);
                order_.push_back(section);
                sections_[section];
            } else if (!line.empty()) {
                std::vector<std::string>& lines = sections_[section];
                const std::vector<std::string>& before = sections_[previous];
                lines.push_back(line == "=" && lines.size() < before.size() ? before[lines.size()] : line);
            }
        }
    }

    void Check(const std::string& section, const Page* page)
    {
        std::vector<std::string> actual = RouteLines(page);
        checked_.push_back(section);
        if (writing_) {
            order_.push_back(section);
            sections_[section] = std::move(actual);
            return;
        }
        auto it = sections_.find(section);
        if (it == sections_.end()) {
            ADD_FAILURE() << "the route table has no section \"" << section << "\"";
            return;
        }
        const std::vector<std::string>& expected = it->second;
        EXPECT_EQ(actual.size(), expected.size()) << section << ": number of lines";
        int shown = 0;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
            if (actual[i] == expected[i])
                continue;
            ++differing;
            if (shown++ < 5)
                ADD_FAILURE() << section << ", line " << i << "\n  recorded: " << expected[i]
                              << "\n  routed:   " << actual[i];
        }
        EXPECT_EQ(differing, 0u) << section << ": lines whose route changed";
    }

    // Writes the table (writing) or checks that every recorded section was compared.
    void Finish()
    {
        if (writing_) {
            std::ofstream out(path_);
            const std::vector<std::string> none;
            const std::vector<std::string>* before = &none;
            for (const std::string& section : order_) {
                out << "# " << section << '\n';
                // Sections of another scene share nothing.
                if (section.substr(0, section.find(' ')) != lastScene_)
                    before = &none;
                lastScene_ = section.substr(0, section.find(' '));
                const std::vector<std::string>& lines = sections_[section];
                for (std::size_t i = 0; i < lines.size(); ++i)
                    out << (i < before->size() && (*before)[i] == lines[i] ? "=" : lines[i]) << '\n';
                before = &lines;
            }
            std::printf("route table written to %s\n", path_.c_str());
            return;
        }
        for (const std::string& section : order_)
            EXPECT_NE(std::find(checked_.begin(), checked_.end(), section), checked_.end())
                << "section \"" << section << "\" of the route table was not routed";
    }

private:
    std::string path_;
    bool writing_;
    std::string lastScene_;
    std::vector<std::string> order_, checked_;
    std::map<std::string, std::vector<std::string>> sections_;
};
