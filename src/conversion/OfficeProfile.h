#pragma once

#include <QString>

// The office's user profile that conversions run with: private to this program, never the
// user's own office profile, and prepared so that the office starts fast, runs no macro and
// follows no link of a deck.
class OfficeProfile {
public:
    // The persistent profile folder in the user's cache; empty when no cache folder exists.
    static QString DefaultFolder();
    // Seeds folder with our settings, or adds those that a profile made earlier lacks. False
    // when it cannot be written.
    static bool Prepare(const QString& folder);
    // The -env:UserInstallation argument for folder. The URL is fully encoded: a raw space
    // makes the office crash.
    static QString InstallationArgument(const QString& folder);
};
