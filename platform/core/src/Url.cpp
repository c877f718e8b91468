/*
 * Checks web addresses and hands them to an opener function that the host program installs.
 * openURL() refuses what checkOpenableUrl() rejects, records the rest in a shared list and then
 * calls the opener if there is one. The list can be read and cleared, so requests can be followed
 * even with no opener set.
 */
#include "platform/core/Url.h"

#include <cctype>

#include "platform/core/Log.h"

namespace platform {

namespace {

UrlOpener& opener() {
  static UrlOpener o;
  return o;
}
std::vector<std::string>& opened() {
  static std::vector<std::string> list;
  return list;
}

// Returns false in every case, so a check can refuse and give its reason in one statement; reason
// may be null.
bool fail(std::string* reason, const char* why) {
  if (reason) *reason = why;
  return false;
}

// The address as a log line can show it: control characters escaped, so none can forge a line.
std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      // The high four bits give the first digit and the low four the second: byte 0x1b becomes
      // \x1b.
      out += hex[c >> 4];
      out += hex[c & 15];
    } else out += char(c);
  }
  return out;
}

// Bytes from 0x80 up are let through, so host names written in UTF-8 pass.
bool hostChar(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c >= 0x80; }

}  // namespace

bool checkOpenableUrl(std::string_view url, std::string* reason) {
  if (url.empty()) return fail(reason, "it is empty");
  if (url.front() == '-') return fail(reason, "it starts with \"-\"");
  // The loop variable is unsigned because bytes from 0x80 up could be negative as plain char and
  // would then count as control characters.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return fail(reason, "it holds whitespace or a control character");
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos) return fail(reason, "it is not an absolute address");
  std::string scheme(url.substr(0, colon));
  // Only this copy is lowercased, so HTTPS is accepted and the address itself stays as written.
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return fail(reason, "only http and https addresses are opened");
  if (url.substr(colon + 1, 2) != "//") return fail(reason, "it has no host");
  std::string_view authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // Whatever stands before the last @ is user information, not part of the host.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view host = authority, port;
  if (!host.empty() && host.front() == '[') {
    // A bracketed host contains colons itself, so the port is looked for only after the closing
    // bracket. close == 1 means that the brackets are empty.
    const size_t close = host.find(']');
    if (close == std::string_view::npos || close == 1) return fail(reason, "its host is not a valid address");
    for (char c : host.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return fail(reason, "its host is not a valid address");
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!port.empty() && port.front() != ':') return fail(reason, "its host is not a valid address");
  } else if (const size_t p = host.find(':'); p != std::string_view::npos) {
    port = host.substr(p);
    host = host.substr(0, p);
    if (host.empty()) return fail(reason, "it has no host");
    for (unsigned char c : host)
      if (!hostChar(c)) return fail(reason, "its host is not a valid name");
  } else {
    if (host.empty()) return fail(reason, "it has no host");
    for (unsigned char c : host)
      if (!hostChar(c)) return fail(reason, "its host is not a valid name");
  }
  if (!port.empty()) {
    // port still begins with its colon, which is skipped here. A colon with no digits after it
    // passes.
    for (char c : port.substr(1))
      if (!std::isdigit(static_cast<unsigned char>(c))) return fail(reason, "its port is not a number");
  }
  return true;
}

bool openURL(const std::string& url) {
  std::string why;
  if (!checkOpenableUrl(url, &why)) {
    log::warning("OperURL: refused to open \"" + printable(url) + "\": " + why);
    return false;
  }
  // Recorded before the opener runs, so the list also holds addresses the system failed to open.
  opened().push_back(url);
  // With no opener set, recording the address counts as success.
  if (!opener()) return true;
  if (!opener()(url)) {
    log::warning("OperURL: the system could not open \"" + url + "\"");
    return false;
  }
  return true;
}

void setUrlOpener(UrlOpener o) { opener() = std::move(o); }
// This is the live list, not a copy: later calls to openURL() or clearOpenedUrls() change it.
const std::vector<std::string>& openedUrls() { return opened(); }
void clearOpenedUrls() { opened().clear(); }

}  // namespace platform
