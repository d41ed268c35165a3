/*
 * Exercises the bridge from raw message to reply envelope, plus the helpers for file dialogs and
 * navigation. read_request turns JSON into one alternative of Request or an error; a command's
 * name and arguments then go to call, and reply_for wraps the resulting Reply in an envelope with
 * a value or an error. One fixture test runs that whole path through the core, while the other
 * tests check one stage at a time with literal inputs.
 */
#include "bridge.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quillory::bridge {
namespace {

// Reads a message that is expected to be a T and returns that alternative. On a refusal or another
// alternative it records the failure and returns a default T, so the caller's remaining checks run
// on default values instead of std::get throwing. T therefore has to be default constructible.
template <class T>
T read_as(const Json& message) {
  Result<Request> r = read_request(message);
  EXPECT_TRUE(r.ok()) << message.dump() << " -> " << (r.ok() ? "" : r.error().text());
  EXPECT_TRUE(r.ok() && std::holds_alternative<T>(*r)) << message.dump();
  return r.ok() && std::holds_alternative<T>(*r) ? std::get<T>(*r) : T{};
}

TEST(BridgeRequest, CommandsCarryTheirArgumentsUnchanged) {
  CommandCall c = read_as<CommandCall>({{"cmd", "get_scene"}, {"args", {{"id", 3}, {"extra", nullptr}}}});
  EXPECT_EQ(c.name, "get_scene");
  // The null member has to survive the read: an object without `extra` would not equal this one.
  EXPECT_EQ(c.args, Json({{"id", 3}, {"extra", nullptr}}));
  // No args at all reads as an empty object; args that are not an object go to the dispatcher as they are.
  EXPECT_EQ(read_as<CommandCall>({{"cmd", "close_project"}}).args, Json::object());
  EXPECT_EQ(read_as<CommandCall>({{"cmd", "close_project"}, {"args", 5}}).args, Json(5));
}

TEST(BridgeRequest, DialogOptions) {
  OpenDialog open = read_as<OpenDialog>(Json::parse(R"({"op":"dialog_open","args":{"title":"Open project",
      "filters":[{"name":"Quillory DB","extensions":["db"]}],"defaultPath":"/home/x","directory":true}})"));
  EXPECT_EQ(open.title, "Open project");
  // Asserted because the next lines index filters[0], which is undefined on an empty vector.
  ASSERT_EQ(open.filters.size(), 1u);
  EXPECT_EQ(open.filters[0].name, "Quillory DB");
  EXPECT_EQ(open.filters[0].extensions, std::vector<std::string>{"db"});
  EXPECT_EQ(open.default_path, "/home/x");
  EXPECT_TRUE(open.directory);

  // Everything optional: absent and null both mean not given.
  OpenDialog bare = read_as<OpenDialog>(
      Json::parse(R"({"op":"dialog_open","args":{"filters":null,"defaultPath":null,"directory":null}})"));
  // A missing title becomes an empty string, while a missing defaultPath stays an empty optional.
  EXPECT_EQ(bare.title, "");
  EXPECT_TRUE(bare.filters.empty());
  EXPECT_EQ(bare.default_path, std::nullopt);
  EXPECT_FALSE(bare.directory);

  SaveDialog save = read_as<SaveDialog>(Json::parse(
      R"({"op":"dialog_save","args":{"title":"Export","filters":[{"name":"PDF","extensions":["pdf"]}],"defaultPath":"a.pdf"}})"));
  EXPECT_EQ(save.title, "Export");
  EXPECT_EQ(save.filters[0].extensions, std::vector<std::string>{"pdf"});
  EXPECT_EQ(save.default_path, "a.pdf");
}

TEST(BridgeRequest, MessageAndZoom) {
  MessageDialog plain = read_as<MessageDialog>({{"op", "message"}, {"args", {{"title", "T"}, {"message", "M"}}}});
  EXPECT_EQ(plain.title, "T");
  EXPECT_EQ(plain.message, "M");
  // The message gives neither kind nor buttons, so Info and Ok are the defaults.
  EXPECT_EQ(plain.kind, MessageKind::Info);
  EXPECT_EQ(plain.buttons, MessageButtons::Ok);

  MessageDialog ask = read_as<MessageDialog>(
      {{"op", "message"}, {"args", {{"message", "Delete?"}, {"kind", "warning"}, {"buttons", "yes_no"}}}});
  EXPECT_EQ(ask.kind, MessageKind::Warning);
  EXPECT_EQ(ask.buttons, MessageButtons::YesNo);
  // This message has no title and no text, and is still accepted: both are optional.
  EXPECT_EQ(read_as<MessageDialog>({{"op", "message"}, {"args", {{"kind", "error"}, {"buttons", "ok_cancel"}}}}).buttons,
            MessageButtons::OkCancel);

  // An integer is accepted and converted to floating point. Both factors are exact in binary, so
  // plain equality is enough.
  EXPECT_EQ(read_as<SetZoom>({{"op", "set_zoom"}, {"args", {{"factor", 1}}}}).factor, 1.0);
  EXPECT_EQ(read_as<SetZoom>({{"op", "set_zoom"}, {"args", {{"factor", 1.5}}}}).factor, 1.5);
}

TEST(BridgeRequest, RefusalsNameWhatIsWrong) {
  // The texts are compared whole, so the wording and the way a value is quoted are part of what is
  // fixed here. For `factor`, the string "2" is an invalid type, 0 is a number outside the range
  // and so an invalid value, and absent and null both count as a missing key. Operation names are
  // case-sensitive, and a fault inside one filter is reported under `filters`.
  const std::pair<const char*, const char*> cases[] = {
      {"42", "invalid message: invalid type: integer `42`, expected an object with `cmd` or `op`"},
      {"null", "invalid message: invalid type: null, expected an object with `cmd` or `op`"},
      {"{}", "invalid message: expected an object with `cmd` or `op`"},
      {R"({"cmd":5})", "invalid message: `cmd`: invalid type: integer `5`, expected a command name"},
      {R"({"op":true})", "invalid message: `op`: invalid type: boolean `true`, expected an operation name"},
      {R"({"op":"explode"})", "operation explode not found"},
      {R"({"op":"Set_zoom","args":{"factor":1}})", "operation Set_zoom not found"},
      {R"({"op":"set_zoom"})", "operation set_zoom missing required key factor"},
      {R"({"op":"set_zoom","args":{"factor":null}})", "operation set_zoom missing required key factor"},
      {R"({"op":"set_zoom","args":{"factor":"2"}})",
       "invalid args `factor` for operation `set_zoom`: invalid type: string \"2\", expected a number"},
      {R"({"op":"set_zoom","args":{"factor":0}})",
       "invalid args `factor` for operation `set_zoom`: invalid value: integer `0`, expected a positive number"},
      {R"({"op":"set_zoom","args":{"factor":-1.5}})",
       "invalid args `factor` for operation `set_zoom`: invalid value: floating point `-1.5`, expected a positive number"},
      {R"({"op":"message","args":{"kind":"fatal"}})",
       "invalid args `kind` for operation `message`: invalid value: string \"fatal\", expected one of `info`, `warning`, `error`"},
      {R"({"op":"message","args":{"buttons":"OK"}})",
       "invalid args `buttons` for operation `message`: invalid value: string \"OK\", expected one of `ok`, `ok_cancel`, `yes_no`"},
      {R"({"op":"message","args":{"title":5}})",
       "invalid args `title` for operation `message`: invalid type: integer `5`, expected a string"},
      {R"({"op":"dialog_open","args":{"directory":"yes"}})",
       "invalid args `directory` for operation `dialog_open`: invalid type: string \"yes\", expected a boolean"},
      {R"({"op":"dialog_open","args":{"filters":"db"}})",
       "invalid args `filters` for operation `dialog_open`: invalid type: string \"db\", expected a sequence of filters"},
      {R"({"op":"dialog_save","args":{"filters":[{"name":"PDF","extensions":"pdf"}]}})",
       "invalid args `filters` for operation `dialog_save`: filter extensions: invalid type: string \"pdf\", expected a sequence"},
      {R"({"op":"dialog_save","args":{"defaultPath":7}})",
       "invalid args `defaultPath` for operation `dialog_save`: invalid type: integer `7`, expected a string"},
  };
  for (const auto& [message, text] : cases) {
    Result<Request> r = read_request(Json::parse(message));
    ASSERT_FALSE(r.ok()) << message;
    EXPECT_EQ(r.error().text(), text) << message;
  }
}

TEST(BridgeReply, EnvelopeCarriesTheValueOrTheErrorValue) {
  // Both helpers take text that is already JSON: null goes in bare, while boom has to bring its
  // own quotes.
  EXPECT_EQ(ok_reply("null"), R"({"ok":true,"value":null})");
  EXPECT_EQ(error_reply(R"("boom")"), R"({"ok":false,"error":"boom"})");
  const std::pair<Reply, const char*> cases[] = {
      {{Reply::Kind::Ok, R"({"id":1})"}, R"({"ok":true,"value":{"id":1}})"},
      {{Reply::Kind::Error, R"("No project open")"}, R"({"ok":false,"error":"No project open"})"},
      {{Reply::Kind::Error, R"({"code":"c","message":"m"})"}, R"({"ok":false,"error":{"code":"c","message":"m"}})"},
      {{Reply::Kind::UnknownCommand, R"("command x not found")"}, R"({"ok":false,"error":"command x not found"})"},
  };
  // UnknownCommand gives the same envelope as Error, so the receiver cannot tell the two apart by
  // its shape.
  for (const auto& [reply, text] : cases) EXPECT_EQ(reply_for(reply), text);
}

// The empty subclass gives this test a suite name of its own on top of the CoreTest fixture.
class BridgeThroughCore : public testing::CoreTest {};

TEST_F(BridgeThroughCore, CommandAnswersArriveAsTheLoopbackFrontSendsThem) {
  struct Case {
    const char* message;
    bool ok;
  };
  const Case cases[] = {
      {R"({"cmd":"get_app_settings","args":{}})", true},
      {R"({"cmd":"get_app_settings_","args":{}})", false},  // unknown command
      {R"({"cmd":"open_project","args":{}})", false},       // argument error
      {R"({"cmd":"close_project"})", true},
  };
  for (const Case& c : cases) {
    Result<Request> r = read_request(Json::parse(c.message));
    // Even a command name that nothing handles reads as a valid request: unknown commands are
    // refused by call, whereas unknown operations are already refused by read_request.
    ASSERT_TRUE(r.ok()) << c.message;
    const auto& command = std::get<CommandCall>(*r);
    const Reply reply = call(command.name, command.args);
    // Parsing the envelope back makes the comparison one of JSON values. The payload must equal
    // what the Reply held, under `value` on success and under `error` otherwise.
    const Json envelope = Json::parse(reply_for(reply));
    EXPECT_EQ(envelope["ok"], c.ok) << c.message;
    EXPECT_EQ(envelope[c.ok ? "value" : "error"], Json::parse(reply.json)) << c.message;
  }
}

// Each letter becomes a bracket with both cases, so db gives [dD][bB], which matches show.DB too.
// Digits and dots stay as they are, and a star is put in brackets so that it matches itself
// instead of acting as a wildcard.
TEST(BridgeDialogs, ExtensionPatternsIgnoreLetterCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"db", "*.[dD][bB]"},
      {"PDF", "*.[pP][dD][fF]"},
      {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
      {"7z", "*.7[zZ]"},
      {"a*", "*.[aA][*]"},
  };
  for (const auto& [ext, pattern] : cases) EXPECT_EQ(extension_pattern(ext), pattern);
}

// A null or empty path gives neither folder nor name, and a path that names an existing folder
// stays whole. The other paths with a slash are cut at the last one, whether or not the file, or
// even its folder, exists.
TEST(BridgeDialogs, DefaultPathSplitsIntoFolderAndName) {
  testing::TempDir dir;
  const std::string folder = dir.path().string();
  // The file has to be there before dialog_start runs, or the show.db row would test the same
  // situation as new.pdf.
  testing::write_file(dir.file("show.db"), "x");
  struct Case {
    std::optional<std::string> path;
    std::optional<std::string> folder;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {folder, folder, std::nullopt},                        // an existing folder opens as it is
      {dir.file("show.db"), folder, "show.db"},              // an existing file: its folder, its name
      {dir.file("new.pdf"), folder, "new.pdf"},              // a new file in an existing folder
      {"/no/such/dir/x.pdf", "/no/such/dir", "x.pdf"},
      {"export.pdf", std::nullopt, "export.pdf"},            // a bare name: proposed name only
  };
  for (const Case& c : cases) {
    const DialogStart start = dialog_start(c.path);
    EXPECT_EQ(start.folder, c.folder) << c.path.value_or("<none>");
    EXPECT_EQ(start.file_name, c.name) << c.path.value_or("<none>");
  }
}

// The scheme is compared without regard to case and as a whole: quillory-evil begins with the same
// letters yet is refused. In a blob address the outer scheme counts, not the one nested in it. Of
// the allowed rows, about:blank is the one outside the application's own scheme.
TEST(BridgePolicy, OnlyTheApplicationsOwnPagesAreNavigable) {
  const std::pair<const char*, bool> cases[] = {
      {"quillory://app/index.html", true},
      {"QUILLORY://app/", true},
      {"about:blank", true},
      {"https://example.com/", false},
      {"http://127.0.0.1:8080/", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<p>x</p>", false},
      {"blob:quillory://app/1234", false},
      {"javascript:alert(1)", false},
      {"quillory-evil://app/", false},
      {"no scheme", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(may_navigate_to(url), allowed) << url;
}

}  // namespace
}  // namespace quillory::bridge
