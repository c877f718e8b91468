// Opening addresses: which ones go to the system's handler, and how a refused one is reported.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Url.h"

using namespace platform;

TEST(OpenUrl, AcceptsOnlyAbsoluteWebAddressesWithAHost) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.org", true},
      {"https://example.org/trains?line=2#map", true},
      {"HTTP://Example.org:8080/", true},
      {"https://user@example.org/", true},
      {"https://[2001:db8::1]:443/", true},
      {"", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.org", false},
      {"www.example.org", false},          // relative
      {"/trains/index.html", false},       // relative
      {"https:example.org", false},        // no host
      {"https://", false},
      {"https:///path", false},
      {"https://:80/", false},
      {"https://example.org:eighty/", false},
      {"https://exa mple.org", false},
      {"https://example.org/a b", false},
      {"https://example.org\n--new-window", false},
      {"https://example.org\t", false},
      {"https://example.org/\x7f", false},
      {"-https://example.org", false},
      {"--help", false},
      {"https://ex;ample.org/", false},    // not a host name
      {"https://[not-an-address]/", false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(checkOpenableUrl(c.url, &why), c.ok) << "\"" << c.url << "\" " << why;
    EXPECT_EQ(why.empty(), c.ok) << c.url;
  }
}

TEST(OpenUrl, HandsAcceptedAddressesToTheOpenerAndWarnsOfRefusedOnes) {
  log::setEcho(false);
  log::Capture capture;
  clearOpenedUrls();
  std::vector<std::string> handed;
  setUrlOpener([&](const std::string& u) {
    handed.push_back(u);
    return true;
  });
  EXPECT_TRUE(openURL("https://example.org/a"));
  EXPECT_FALSE(openURL("file:///etc/passwd"));
  EXPECT_FALSE(openURL("https://example.org\nsecond line"));
  EXPECT_EQ(handed, (std::vector<std::string>{"https://example.org/a"}));
  EXPECT_TRUE(capture.contains(log::Level::Warning, "\"file:///etc/passwd\""));
  // The warning shows the newline escaped, so the address cannot start a log line of its own.
  EXPECT_TRUE(capture.contains(log::Level::Warning, "\"https://example.org\\nsecond line\""));
  // Without an opener (headless) the address is only recorded.
  setUrlOpener(nullptr);
  EXPECT_TRUE(openURL("https://example.org/b"));
  EXPECT_EQ(handed.size(), 1u);
  EXPECT_EQ(openedUrls(), (std::vector<std::string>{"https://example.org/a", "https://example.org/b"}));
  clearOpenedUrls();
  log::setEcho(true);
}
