#pragma once
// UrlOpener: hands a URL to the platform (the browser, or the app that owns the URL's scheme). Every URL
// the game opens goes through Open, which keeps the rules in one place: only http, https, mailto and
// market addresses are opened, and none with a control character; any other is refused with a warning.
// An address that is opened writes the info line "Open URL: " + the URL first.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    /// Checks the URL, logs it and hands it over; failures are logged and the game goes on.
    void Open(const std::string& url);

    /// Opens a file the game wrote itself (a song) in the platform's program for it, as a file: URL with
    /// every byte but letters, digits, "-._~/" escaped. Only an absolute path of an existing regular file
    /// is opened; the info line "Open file: " + the path comes first.
    void OpenFile(const std::filesystem::path& file);
    /// The file: URL of an absolute path.
    static std::string FileUrl(const std::filesystem::path& file);

    /// Whether a URL may be handed to the platform: a scheme of http, https, mailto or market (in any
    /// letter case) and no control character anywhere.
    static bool IsAllowed(std::string_view url);

protected:
    /// Hands a URL that passed the checks to the platform.
    virtual void HandOver(const std::string& url) = 0;
};

}  // namespace platform
