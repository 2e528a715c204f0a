// Codes the server reports in its error lists and error descriptions, and the ones the
// callers act on. Directory result codes (0-123) pass through unchanged.
#pragma once

namespace quill::server {

enum Code : long {
    kTimeLimitCode = 3,           // also: the installation's application limit is reached
    kSizeLimit = 4,               // a page of a sorted search; more entries follow
    kNoSuchObject = 32,
    kInvalidCredentials = 49,
    kInsufficientAccess = 50,
    kBusy = 51,
    kUnavailable = 52,
    kUnwillingToPerform = 53,
    kAlreadyExists = 68,
    kServerDown = 81,
    kPasswordExpiring = 36110,    // login succeeded; the password expires soon
    kLoginFailed = 54732,
    kPasswordExpired = 54734,     // login refused until the password is changed
    kPasswordTrivial = 54736,     // equals or contains the user ID
    kPasswordRepeats = 54737,     // one character repeated
    kPasswordSequence = 54738,    // a run of consecutive characters
    kPasswordTooShort = 54740,
    kPasswordReused = 54742,
    kDatabaseFull = 60656,
    kDiskFull = 60657,
    kMediaSpaceFull = 60658,
    kVersionUnsupported = 60687,
    kSuccessWithData = 60775,     // application add, lock and commit: done, values follow
    kBadArgument = 60800,         // a malformed string, path or id
    kNotConnected = 60801,
    kFileError = 60802,
    kCertificateRefused = 60803,  // TLS refused the server's certificate; the text says why
};

}  // namespace quill::server
