/*
 * Tests the host side of the page bridge. These include parsing an incoming request (method,
 * headers, the command in its address), dispatching it through a `Bridge` built from the fixture's
 * permissions and command table, answering messages from the message channel, and the delivery
 * scripts that carry results back to the page. Header names and script names come from the host's
 * constants. `named` substitutes them into the expected texts, so the expectations follow any
 * renaming. A fake platform records save-dialog, open and restart requests, and the fixture
 * collects the bridge's log to check that keys never appear in it.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/delivery.hpp"
#include "bridge/dispatch.hpp"
#include "bridge/request.hpp"
#include "path_scope_test_home.hpp"
#include "startup/app_context.hpp"
#include "test_tables.hpp"

namespace korvel {
namespace {

// An arbitrary 20-character invoke key. The tests derive wrong keys from it by cutting or
// extending it.
constexpr std::string_view kKey = "rQ{1x.Hf/k?8sN@w]z!T";

// `text` with the bridge's names put in for {key}, {callback}, {error},
// {status}, {global} and {channel}, as the host's build has them.
std::string named(std::string text) {
  const std::pair<std::string_view, std::string_view> names[] = {
      {"{key}", kInvokeKeyHeader},       {"{callback}", kCallbackHeader}, {"{error}", kErrorCallbackHeader},
      {"{status}", kResponseStatusHeader}, {"{global}", kBridgeGlobal},   {"{channel}", kChannelPrefix}};
  // After each replacement the search resumes past the inserted name, so a name that happened to
  // contain the placeholder would not be replaced again.
  for (const auto& [placeholder, name] : names)
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + name.size()))
      text.replace(at, placeholder.size(), name);
  return text;
}

std::string text_of(const Bytes& body) { return std::string(body.begin(), body.end()); }

HeaderList good_headers(std::string_view type = "application/json") {
  // A request that passes every header check. Each case below breaks exactly one of these headers.
  return {{named("{key}"), std::string(kKey)},
          {"Origin", "korvel://localhost"},
          {named("{callback}"), "11"},
          {named("{error}"), "12"},
          {"Content-Type", std::string(type)}};
}

BridgeRequest post(std::string command, std::string body = "{}", HeaderList headers = good_headers()) {
  return {.method = "POST",
          .address = "ipc://localhost/" + command,
          .headers = std::move(headers),
          .body = Bytes(body.begin(), body.end())};
}

// Takes the list by value and returns the changed copy, so `good_headers()` can be passed straight
// in.
HeaderList without(HeaderList headers, std::string_view name) {
  std::erase_if(headers, [&](const auto& h) { return h.first == name; });
  return headers;
}

// The name is matched exactly and case-sensitively. A name that is absent leaves the list
// unchanged, because nothing is added.
HeaderList with(HeaderList headers, std::string_view name, std::string value) {
  for (auto& h : headers)
    if (h.first == name) h.second = std::move(value);
  return headers;
}

TEST(BridgeRequest, AnswersMissingOrMalformedHeadersWithTheirText) {
  struct Case {
    HeaderList headers;
    std::string text;
  } cases[] = {
      {without(good_headers(), named("{key}")), named("missing {key} header")},
      {with(good_headers(), named("{key}"), "k\xC3\xA9y"), named("{key} header value must be a string")},
      {with(good_headers(), named("{key}"), "a\nb"), named("{key} header value must be a string")},
      {without(good_headers(), "Origin"), "missing Origin header"},
      {with(good_headers(), "Origin", "korvel://\x01localhost"), "Origin header value must be a string"},
      {with(good_headers(), "Origin", "null"), "Origin header is not a valid URL"},
      {with(good_headers(), "Origin", ""), "Origin header is not a valid URL"},
      {with(good_headers(), "Origin", "://localhost"), "Origin header is not a valid URL"},
      {with(good_headers(), "Origin", "1http://localhost"), "Origin header is not a valid URL"},
      {with(good_headers(), "Origin", "http://"), "Origin header is not a valid URL"},
      {with(good_headers(), "Origin", "http://local host"), "Origin header is not a valid URL"},
      {without(good_headers(), named("{callback}")), named("missing {callback} header")},
      {with(good_headers(), named("{callback}"), "\xFF"), named("{callback} header value must be a string")},
      {with(good_headers(), named("{callback}"), ""), named("{callback} header value must be a numeric string")},
      {with(good_headers(), named("{callback}"), "-1"), named("{callback} header value must be a numeric string")},
      {with(good_headers(), named("{callback}"), "+1"), named("{callback} header value must be a numeric string")},
      {with(good_headers(), named("{callback}"), " 1"), named("{callback} header value must be a numeric string")},
      {with(good_headers(), named("{callback}"), "1e3"), named("{callback} header value must be a numeric string")},
      {with(good_headers(), named("{callback}"), "0x10"), named("{callback} header value must be a numeric string")},
      {with(good_headers(), named("{callback}"), "4294967296"), named("{callback} header value must be a numeric string")},
      {with(good_headers(), named("{callback}"), "99999999999999999999"),
       named("{callback} header value must be a numeric string")},
      {without(good_headers(), named("{error}")), named("missing {error} header")},
      {with(good_headers(), named("{error}"), "\x7F"), named("{error} header value must be a string")},
      {with(good_headers(), named("{error}"), "twelve"), named("{error} header value must be a numeric string")},
      {without(good_headers(), "Content-Type"), "unknown content type"},
      {with(good_headers(), "Content-Type", "text/plain"), "unknown content type"},
      {with(good_headers(), "Content-Type", "application/jsonp"), "unknown content type"},
      {with(good_headers(), "Content-Type", "multipart/form-data; boundary=x"), "unknown content type"},
  };
  // Every header failure is answered the same way: status 500, the reason as plain text, and a
  // CORS header so that the page can read it.
  for (const Case& c : cases) {
    const auto parsed = parse_bridge_request(post("plugin%3Apath%7Cjoin", "{}", c.headers));
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.error().status, 500) << c.text;
    EXPECT_EQ(text_of(parsed.error().body), c.text);
    EXPECT_EQ(*parsed.error().header("Content-Type"), "text/plain");
    EXPECT_EQ(*parsed.error().header("Access-Control-Allow-Origin"), "*");
  }
}

// Shows that names are matched case-insensitively, that the origin is lowercased, and that the
// callback accepts up to 4294967295 (2^32 − 1). The case above shows 4294967296 refused.
TEST(BridgeRequest, ReadsWellFormedHeadersWhateverTheirCase) {
  HeaderList headers = {{"korvel-invoke-key", std::string(kKey)},
                        {"ORIGIN", "KORVEL://LocalHost"},
                        {"korvel-callback", "4294967295"},
                        {"korvel-error", "0"},
                        {"content-type", "Application/Octet-Stream; charset=binary"}};
  // The query and fragment are dropped and the rest is percent-decoded. The octet-stream type,
  // even with a parameter and in mixed case, marks the body as raw bytes.
  const auto parsed = parse_bridge_request(post("plugin%3Afs%7Cwrite_file?x#y", "", headers));
  ASSERT_TRUE(parsed.ok()) << text_of(parsed.error().body);
  EXPECT_EQ(parsed.value().command, "plugin:fs|write_file");
  EXPECT_EQ(parsed.value().origin, "korvel://localhost");
  EXPECT_EQ(parsed.value().callback, 4294967295u);
  EXPECT_EQ(parsed.value().error, 0u);
  EXPECT_TRUE(parsed.value().raw_bytes);
}

TEST(BridgeRequest, AllowsOnlyPostAndOptions) {
  // A CORS preflight is answered at once with status 200, through the error side of the result, so
  // no command runs.
  const auto options = parse_bridge_request({.method = "OPTIONS", .address = "ipc://localhost/x", .headers = {}, .body = {}});
  ASSERT_FALSE(options.ok());
  EXPECT_EQ(options.error().status, 200);
  EXPECT_EQ(*options.error().header("Access-Control-Allow-Headers"), "*");
  EXPECT_EQ(*options.error().header("Access-Control-Expose-Headers"), named("{status}"));
  // The method comparison is case-sensitive, so "post" is refused like any unknown method, and so
  // is an empty one.
  for (const char* method : {"GET", "PUT", "DELETE", "post", "HEAD", ""}) {
    const auto refused = parse_bridge_request({.method = method, .address = "ipc://localhost/x", .headers = good_headers(), .body = {}});
    ASSERT_FALSE(refused.ok()) << method;
    EXPECT_EQ(refused.error().status, 405);
    EXPECT_EQ(text_of(refused.error().body), "only POST and OPTIONS are allowed");
    EXPECT_EQ(*refused.error().header("Content-Type"), "text/plain");
    EXPECT_EQ(*refused.error().header("Access-Control-Allow-Origin"), "*");
  }
}

TEST(BridgeRequest, TakesTheCommandFromTheAddress) {
  // The host part is ignored, and an address without a path gives an empty command. A bare text is
  // decoded whole. The invalid byte %FF turns into the replacement character U+FFFD.
  const std::pair<const char*, const char*> cases[] = {
      {"ipc://localhost/plugin%3Apath%7Cjoin", "plugin:path|join"},
      {"http://ipc.localhost/plugin%3Apath%7Cjoin", "plugin:path|join"},
      {"ipc://localhost/plugin:path|join?a=b", "plugin:path|join"},
      {"ipc://localhost", ""},
      {"plugin%3Apath%7Cjoin", "plugin:path|join"},
      {"ipc://localhost/%FF", "\xEF\xBF\xBD"},
  };
  for (const auto& [address, command] : cases) EXPECT_EQ(command_from_address(address), command) << address;
}

// Records what the shell would be asked to do.
class FakePlatform : public PlatformCommands {
 public:
  // What the next save dialog answers. Left empty, it means the user cancelled.
  std::optional<std::string> choice;
  // Every path the bridge asked the shell to open, in order.
  std::vector<std::string> opened;
  int restarts = 0;

  Result<std::optional<std::string>, CommandError> save_dialog(const std::optional<std::string>&) override {
    return choice;
  }
  Result<Unit, CommandError> open_path(const std::string& path) override {
    opened.push_back(path);
    return Unit{};
  }
  void restart() override { ++restarts; }
};

class BridgeDispatch : public ::testing::Test {
 protected:
  BridgeDispatch() {
    // Permissions are set before `bridge_` is built, because the bridge reads them from the
    // context. That is why the bridge is an optional filled in here rather than in the initialiser
    // list.
    context_.permissions = make_permission_set(home_.folders());
    bridge_.emplace(bridge_settings(context_, std::string(kKey)),
                    std::vector<std::string>{"dialog", "fs", "opener", "updater", "process"},
                    make_command_table(home_.folders(), platform_),
                    [this](std::string_view line) { log_ += line; });
  }

  struct Outcome {
    std::string status;  // the response-status header
    std::string body;
  };
  Outcome call(std::string command, std::string body = "{}", HeaderList headers = good_headers()) {
    // Both window labels are "main", the window the permissions grant commands to.
    const BridgeAnswer answer = bridge_->answer({"main", "main"}, post(std::move(command), std::move(body), std::move(headers)));
    const std::string* status = answer.header(named("{status}"));
    // An empty status stands for an answer that carried no status header.
    return {status ? *status : "", text_of(answer.body)};
  }

  testing::ScopeHome home_;
  FakePlatform platform_;
  AppContext context_ = build_app_context(korvel_fixture_table());
  std::string log_;
  std::optional<Bridge> bridge_;
};

TEST_F(BridgeDispatch, RunsNothingForAWrongKeyAndNeverLogsAKey) {
  const std::string wrong = "AAAAAAAAAAAAAAAAAAAA";
  // The four keys are a different key of the same length, the real key one character short, the
  // real key with one extra character, and an empty key.
  for (const std::string& key : {wrong, std::string(kKey).substr(0, 19), std::string(kKey) + "x", std::string()}) {
    const Outcome outcome = call("plugin%3Aprocess%7Crestart", "{}", with(good_headers(), named("{key}"), key));
    EXPECT_EQ(outcome.status, "error");
  }
  EXPECT_EQ(platform_.restarts, 0);
  // The refused command is logged by name, while neither the real key nor the wrong one appears in
  // the log.
  EXPECT_THAT(log_, ::testing::HasSubstr("plugin:process|restart"));
  EXPECT_THAT(log_, ::testing::Not(::testing::HasSubstr(std::string(kKey))));
  EXPECT_THAT(log_, ::testing::Not(::testing::HasSubstr(wrong)));
  EXPECT_THAT(log_, ::testing::Not(::testing::HasSubstr(std::string(kKey).substr(0, 19))));
}

TEST_F(BridgeDispatch, RefusesInTheOrderAclGroupCommand) {
  struct Case {
    std::string command;
    const char* origin;
    std::string message;
  } cases[] = {
      {"plugin:fs|read_file", "korvel://localhost", "Command plugin:fs|read_file not allowed by ACL"},
      {"plugin:opener|open_url", "korvel://localhost", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:process|exit", "korvel://localhost", "Command plugin:process|exit not allowed by ACL"},
      {"plugin:fs|write_file", "https://clinic.example", "Command plugin:fs|write_file not allowed by ACL"},
      {"plugin:path|join", "http://localhost:4201", "Command plugin:path|join not allowed by ACL"},
      {"plugin:app|version", "korvel://localhost", "plugin app not found"},
      {"plugin:window|title", "korvel://localhost", "plugin window not found"},
      {"plugin:fs|open", "korvel://localhost", "Command plugin:fs|open not found"},
  };
  for (const Case& c : cases) {
    std::string encoded;
    // Only ':' and '|' are encoded, as the page does for command names.
    for (char ch : c.command) encoded += ch == ':' ? "%3A" : ch == '|' ? "%7C" : std::string(1, ch);
    const Outcome outcome = call(encoded, "{}", with(good_headers(), "Origin", c.origin));
    EXPECT_EQ(outcome.status, "error") << c.command;
    EXPECT_EQ(outcome.body, json_text(c.message)) << c.command;
  }
}

TEST_F(BridgeDispatch, AnswersJsonWithTheStatusHeaderThePageCanRead) {
  const BridgeAnswer answer =
      bridge_->answer({"main", "main"}, post("plugin%3Apath%7Cjoin", R"({"paths":["/a","b"]})"));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(*answer.header(named("{status}")), "ok");
  EXPECT_EQ(*answer.header("Content-Type"), "application/json");
  EXPECT_EQ(*answer.header("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(*answer.header("Access-Control-Expose-Headers"), named("{status}"));
  EXPECT_EQ(text_of(answer.body), R"("/a/b")");

  // A body that is cut short does not parse. The command is refused as an invalid-args error with
  // status "error", and nothing is written.
  const Outcome bad = call("plugin%3Apath%7Cjoin", "{\"paths\":");
  EXPECT_EQ(bad.status, "error");
  EXPECT_THAT(bad.body, ::testing::HasSubstr("invalid args for command plugin:path|join"));
}

TEST_F(BridgeDispatch, WritesTheFileChosenInTheSaveDialog) {
  const std::string chosen = home_.root() + "/outside/patients.csv";
  // The chosen path lies outside every folder the permissions name, so the write below succeeds
  // only because the dialog granted it.
  platform_.choice = chosen;
  EXPECT_EQ(call("plugin%3Adialog%7Csave", R"({"options":{"defaultPath":"/x/patients.csv"}})").body,
            json_text(chosen));

  HeaderList headers = good_headers("application/octet-stream");
  // The path header is percent-encoded, here only its leading slash.
  headers.emplace_back("path", "%2F" + chosen.substr(1));
  // "undefined" is what the page sends for absent options, and it is taken as none.
  headers.emplace_back("options", "undefined");
  EXPECT_EQ(call("plugin%3Afs%7Cwrite_file", "a;b\n", headers).status, "ok");
  std::ifstream written(chosen);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "a;b\n");

  // Another file in the same folder stays forbidden: the grant covers only the exact path the
  // dialog returned.
  headers = with(headers, "path", home_.root() + "/outside/other.csv");
  EXPECT_EQ(call("plugin%3Afs%7Cwrite_file", "x", headers).body,
            json_text("forbidden path: " + home_.root() + "/outside/other.csv"));
}

TEST_F(BridgeDispatch, OpensOnlyPdfFilesOfTheDocumentsFolder) {
  const std::string kept = home_.path(".cache/com.korvel.desktop/documents/kept.pdf");
  EXPECT_EQ(call("plugin%3Aopener%7Copen_path", json_text({{"path", kept}})).status, "ok");
  const std::string elsewhere = home_.root() + "/outside/x.pdf";
  // The `with` program is not honoured either, since the path outside the documents folder is
  // refused before anything is opened.
  EXPECT_EQ(call("plugin%3Aopener%7Copen_path", json_text({{"path", elsewhere}, {"with", "/bin/sh"}})).body,
            json_text("Not allowed to open path " + elsewhere));
  const std::string link = home_.path(".cache/com.korvel.desktop/documents/link.pdf");
  EXPECT_EQ(call("plugin%3Aopener%7Copen_path", json_text({{"path", link}})).status, "error");
  // Only the file inside the documents folder reached the platform. The outside path and link.pdf
  // never did.
  EXPECT_THAT(platform_.opened, ::testing::ElementsAre(kept));
}

TEST_F(BridgeDispatch, AnswersCallsFromTheMessageChannel) {
  // Builds a message-channel call. `callback` and `error` are the ids the answer script will call
  // back on success and on failure.
  const auto message = [&](std::string_view key, nlohmann::json payload, nlohmann::json headers) {
    return json_text({{"cmd", "plugin:fs|write_file"},
                      {"callback", 21},
                      {"error", 22},
                      {"options", {{"headers", headers}, {"customProtocolIpcBlocked", true}}},
                      {"payload", payload},
                      {"key", key}});
  };
  const std::string page = "korvel://localhost/patients";
  nlohmann::json headers = {{"Content-Type", "application/octet-stream"},
                            {"path", "documents%2Fa.pdf"},
                            {"options", R"({"baseDir":16})"}};
  std::filesystem::create_directories(home_.path(".cache/com.korvel.desktop/documents"));
  // The payload's numbers are written as bytes, and success calls back on id 21 with null.
  EXPECT_EQ(bridge_->answer_message({"main", "main"}, page, message(kKey, {37, 80, 68, 70}, headers)),
            named("window.{global}.deliver(21, null);"));
  std::ifstream written(home_.path(".cache/com.korvel.desktop/documents/a.pdf"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "%PDF");

  // Another origin, a wrong key, and what is not a call at all.
  EXPECT_EQ(bridge_->answer_message({"main", "main"}, "https://elsewhere.example/", message(kKey, {1}, headers)),
            named("window.{global}.deliver(22, \"Command plugin:fs|write_file not allowed by ACL\");"));
  EXPECT_EQ(bridge_->answer_message({"main", "main"}, page, message("nope", {1}, headers)),
            named("window.{global}.deliver(22, \"invalid invoke key\");"));
  EXPECT_THAT(log_, ::testing::Not(::testing::HasSubstr(std::string(kKey))));
  // Messages that are not a well-formed call (empty text, null, an array, a non-text cmd, a
  // negative callback) get no script at all, since there is no callback to answer.
  for (const char* odd : {"", "null", "[]", "{\"cmd\":1}", "{\"cmd\":\"x\",\"callback\":-1,\"error\":2,\"key\":\"k\"}"})
    EXPECT_EQ(bridge_->answer_message({"main", "main"}, page, odd), "") << odd;
}

TEST(BridgeDelivery, WritesScriptsThatStayOneLiteral) {
  // JSON escaping keeps U+2028 as an escape, so the script stays a single string literal.
  EXPECT_EQ(delivery_script(3, CommandValue(nlohmann::json("a\u2028</script>"))),
            named("window.{global}.deliver(3, \"a\\u2028</script>\");"));
  // Bytes become an `ArrayBuffer` rather than a JSON array.
  EXPECT_EQ(delivery_script(4, CommandValue(Bytes{0, 255})),
            named("window.{global}.deliver(4, new Uint8Array([0,255]).buffer);"));
  // Text that is not valid UTF-8 is delivered with the replacement character U+FFFD.
  EXPECT_EQ(delivery_script(5, CommandValue(TextAnswer{"\xFF"})), named("window.{global}.deliver(5, \"\\ufffd\");"));
  EXPECT_EQ(channel_message_script(7, 0, {{"event", "Started"}}),
            named(R"(window.{global}.deliver(7, {"index":0,"message":{"event":"Started"}});)"));
  EXPECT_EQ(channel_end_script(7, 3), named(R"(window.{global}.deliver(7, {"end":true,"index":3});)"));
  EXPECT_EQ(channel_argument(named("{channel}42")), 42u);
  // A channel argument must be the prefix followed by decimal digits that fit 32 bits. A bare
  // number without the prefix is refused too.
  for (const nlohmann::json& odd : {nlohmann::json(named("{channel}")), nlohmann::json(named("{channel}4294967296")),
                                    nlohmann::json(named("{channel}1a")), nlohmann::json(42)})
    EXPECT_FALSE(channel_argument(odd)) << odd;
}

}  // namespace
}  // namespace korvel
