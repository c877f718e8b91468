#pragma once
// Opening an address with the system's default handler. Only absolute http and https addresses
// with a host pass, with no whitespace or control characters and not starting with "-"; the
// address goes to the opener as one argument, never through a shell.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when `url` may be opened; otherwise false with why it may not in `reason`.
bool checkOpenableUrl(std::string_view url, std::string* reason = nullptr);

// Checks the address, records it, and hands it to the opener; a refused address is logged as a
// warning naming it. Without an opener (headless runs, tests) the address is only recorded.
bool openURL(const std::string& url);

using UrlOpener = std::function<bool(const std::string& url)>;
void setUrlOpener(UrlOpener opener);
// Every address openURL accepted in this process, oldest first.
const std::vector<std::string>& openedUrls();
void clearOpenedUrls();

}  // namespace platform
