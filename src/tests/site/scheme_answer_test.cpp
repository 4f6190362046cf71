#include <map>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "owned_table.hpp"
#include "site/scheme_answer.hpp"
#include "startup/app_context.hpp"
#include "test_tables.hpp"

namespace korvel {
namespace {

std::map<std::string, std::vector<std::string>> parse_policy(const std::string& text) {
  std::map<std::string, std::vector<std::string>> policy;
  std::istringstream directives(text);
  for (std::string directive; std::getline(directives, directive, ';');) {
    std::istringstream words(directive);
    std::string name;
    words >> name;
    std::vector<std::string>& sources = policy[name];
    for (std::string source; words >> source;) sources.push_back(source);
  }
  return policy;
}

std::string body_text(const SchemeAnswer& answer) { return {answer.body.begin(), answer.body.end()}; }

class SchemeAnswerTest : public ::testing::Test {
 protected:
  AppContext context_ = build_app_context(korvel_fixture_table());
  SiteSettings site_ = site_settings(context_);
};

TEST_F(SchemeAnswerTest, ServesEachAddressFromTheRightFile) {
  struct Case {
    std::string_view address;
    std::string_view served_key;
    std::string_view type;
  };
  const Case cases[] = {
      {"korvel://localhost/", "/index.html", "text/html"},
      {"korvel://localhost/index.html", "/index.html", "text/html"},
      {"korvel://localhost", "/index.html", "text/html"},
      {"korvel://localhost/patients?page=2", "/index.html", "text/html"},
      {"korvel://localhost/hospitalization/stays/7", "/index.html", "text/html"},
      {"korvel://localhost/avatars/", "/index.html", "text/html"},
      {"korvel://localhost/main-AB12.js", "/main-AB12.js", "text/javascript"},
      {"korvel://localhost/main%2DAB12.js", "/main-AB12.js", "text/javascript"},
      {"korvel://localhost\\main-AB12.js", "/main-AB12.js", "text/javascript"},
      {"korvel://localhost//main-AB12.js", "/main-AB12.js", "text/javascript"},
      {"korvel://localhost/main-AB12.js?v=1#/x.css", "/main-AB12.js", "text/javascript"},
      {"korvel://localhost/main-AB12.js#?q", "/main-AB12.js", "text/javascript"},
      {"korvel://localhost/styles.css", "/styles.css", "text/css"},
      {"korvel://localhost/brand/logo.png", "/brand/logo.png", "image/png"},
      {"korvel://localhost/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
      {"korvel://localhost/avatars/doctor.svg", "/avatars/doctor.svg", "image/svg+xml"},
      {"korvel://localhost/avatars/LICENSE.txt", "/avatars/LICENSE.txt", "text/plain"},
      {"korvel://localhost/data.json", "/data.json", "application/json"},
      {"korvel://localhost/about", "/about.html", "text/html"},
      {"korvel://localhost/guide", "/guide/index.html", "text/html"},
      {"korvel://localhost/guide/", "/guide/index.html", "text/html"},
      {"korvel://localhost/../main-AB12.js", "/index.html", "text/html"},
      {"korvel://localhost/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
      {"korvel://evil/main-AB12.js", "/index.html", "text/html"},
      {"garbage", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const SchemeAnswer answer = answer_scheme_request(site_, c.address);
    EXPECT_EQ(answer.status, 200);
    ASSERT_NE(answer.header("Content-Type"), nullptr);
    EXPECT_EQ(*answer.header("Content-Type"), c.type);
    ASSERT_NE(answer.header("Access-Control-Allow-Origin"), nullptr);
    EXPECT_EQ(*answer.header("Access-Control-Allow-Origin"), "korvel://localhost");
    EXPECT_EQ(answer.body, *get_embedded_file(korvel_fixture_table(), c.served_key));
    EXPECT_EQ(answer.header("Content-Security-Policy") != nullptr, c.served_key.ends_with(".html"));
    EXPECT_EQ(answer.headers.size(), c.served_key.ends_with(".html") ? 3u : 2u);
  }
}

TEST_F(SchemeAnswerTest, PagePolicyAddsSelfAndHashesToScriptsOnly) {
  const auto scripts = [&] {
    std::vector<std::string> s;
    for (const auto& h : korvel_fixture_table().script_hashes) s.emplace_back(h.source);
    return s;
  }();
  const auto configured = [&](std::string_view name) {
    for (const auto& [n, sources] : context_.config.csp)
      if (n == name) return sources;
    return std::vector<std::string>{};
  };

  const auto start = parse_policy(*answer_scheme_request(site_, "korvel://localhost/").header(
      "Content-Security-Policy"));
  std::vector<std::string> expected = {"'self'"};
  expected.insert(expected.end(), scripts.begin(), scripts.end());
  EXPECT_EQ(start.at("script-src"), expected);
  for (std::string_view name : {"default-src", "connect-src", "font-src", "img-src", "media-src", "style-src",
                                 "base-uri", "form-action", "frame-ancestors"})
    EXPECT_EQ(start.at(std::string(name)), configured(name)) << name;
  EXPECT_EQ(start.size(), 10u);
  // The page cannot be sent elsewhere by a <base> or a form, nor be framed.
  EXPECT_EQ(start.at("base-uri"), std::vector<std::string>{"'self'"});
  EXPECT_EQ(start.at("form-action"), std::vector<std::string>{"'self'"});
  EXPECT_EQ(start.at("frame-ancestors"), std::vector<std::string>{"'none'"});

  // Inline scripts of a page join script-src; its inline style adds nothing.
  const auto about = parse_policy(*answer_scheme_request(site_, "korvel://localhost/about").header(
      "Content-Security-Policy"));
  EXPECT_EQ(about.at("script-src").size(), 1 + scripts.size() + 2);
  EXPECT_EQ(about.at("style-src"), configured("style-src"));
}

TEST(SchemeAnswer, FillsNoncePlaceholdersWithFreshNumbers) {
  const std::map<std::string, std::string> files = {
      {"/index.html",
       "<script nonce=\"__KORVEL_SCRIPT_NONCE__\">a()</script>"
       "<script nonce=\"__KORVEL_SCRIPT_NONCE__\">b()</script>"}};
  fixtures::OwnedTable owned(files);
  AppContext context = build_app_context(owned.table());
  const SchemeAnswer answer = answer_scheme_request(site_settings(context), "korvel://localhost/");
  std::smatch m;
  const std::string body = body_text(answer);
  ASSERT_TRUE(std::regex_match(body, m, std::regex(R"re(<script nonce="(\d+)">a\(\)</script><script nonce="(\d+)">b\(\)</script>)re")));
  const auto policy = parse_policy(*answer.header("Content-Security-Policy"));
  EXPECT_EQ(policy.at("script-src"),
            (std::vector<std::string>{"'self'", "'nonce-" + m[1].str() + "'", "'nonce-" + m[2].str() + "'"}));
  EXPECT_NE(m[1].str(), m[2].str());
}

TEST(SchemeAnswer, FailsWithPlainTextWhenNothingCanBeServed) {
  struct Case {
    std::string name;
    fixtures::OwnedTable table;
    std::string address;
    std::string body;
  };
  Case cases[] = {
      {"no start page", fixtures::OwnedTable(std::map<std::string, std::string>{{"/a.js", "1"}}), "korvel://localhost/patients?x",
       "asset not found: patients"},
      {"damaged data", fixtures::OwnedTable({}, {{"/index.html", std::string("\x1b\x10", 2)}}),
       "korvel://localhost/", "Unexpected EOF"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppContext context = build_app_context(c.table.table());
    const SchemeAnswer answer = answer_scheme_request(site_settings(context), c.address);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(*answer.header("Content-Type"), "text/plain");
    EXPECT_EQ(*answer.header("Access-Control-Allow-Origin"), "korvel://localhost");
    EXPECT_EQ(body_text(answer), c.body);
  }
}

TEST(SchemeAnswer, ServesTheRealClientStartPageForRoutes) {
  AppContext context = build_app_context(korvel_client_table());
  for (std::string_view address : {"korvel://localhost/", "korvel://localhost/patients?page=2",
                                   "korvel://localhost/hospitalization/stays/7"}) {
    const SchemeAnswer answer = answer_scheme_request(site_settings(context), address);
    ASSERT_EQ(answer.status, 200) << address;
    EXPECT_EQ(*answer.header("Content-Type"), "text/html");
    const auto policy = parse_policy(*answer.header("Content-Security-Policy"));
    EXPECT_EQ(policy.at("script-src").size(), 1 + korvel_client_table().script_hashes.size());
    EXPECT_NE(body_text(answer).find("<app-root"), std::string::npos);
  }
}

}  // namespace
}  // namespace korvel
