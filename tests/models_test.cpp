// Record JSON forms and input reading.
#include "test_support.h"

#include "models.h"

namespace quillory::testing {
namespace {

// Checks the two directions of the record code: writing records as JSON text and reading input
// records from parsed JSON. Written forms are compared as whole strings, so key order and null
// against empty text count. Reading reports failure through an optional error text, which the
// tests compare word for word because it reaches the caller of a command. One test goes through
// the dispatcher to see that text with its prefix, and the last one checks how floating point
// numbers are spelled.
TEST(RecordJson, SceneWritesEveryKeyInOrder) {
  // Only three fields are set. The optional ones are written as null instead of being left out,
  // and scene_number, which is not optional, as empty text.
  Scene s;
  s.id = 7;
  s.position = 10;
  s.created_at = "2024-05-01 14:03:22";
  EXPECT_EQ(to_json_text(s),
            R"({"id":7,"scene_number":"","story_day_id":null,"position":10,"title":null,"synopsis":null,)"
            R"("notes":null,"location_id":null,"location_detail_id":null,"int_ext":null,"time_of_day":null,)"
            R"("weather":null,"baseline_condition":null,"page_count":null,"shooting_date":null,"episode":null,)"
            R"("created_at":"2024-05-01 14:03:22"})");
}

TEST(RecordJson, EmptyTextStaysEmpty) {
  Character c;
  c.id = 1;
  c.character_name = "Ann";
  c.character_type = "principal";
  // Empty text and no value are different things: notes is written as "", while the unset
  // role_number is null. The quantity of 1 is the record's default.
  c.notes = "";
  EXPECT_EQ(to_json_text(c),
            R"({"id":1,"role_number":null,"character_name":"Ann","actor_name":null,"character_type":"principal",)"
            R"("quantity":1,"sort_position":null,"notes":""})");
}

TEST(RecordJson, TextEscapes) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Quotes, backslashes and control characters are escaped, with the short form where JSON has
  // one. Valid UTF-8 passes through as it is, a stray byte becomes the UTF-8 replacement character
  // instead of failing the whole text, and the slash is left bare.
  for (const auto& c : std::vector<Case>{
           {"say \"hi\"\\", R"("say \"hi\"\\")"},
           {"a\nb\tc\x01", R"("a\nb\tc\u0001")"},
           {"Müller – 東京", "\"Müller – 東京\""},
           {"bad\xff", "\"bad\xEF\xBF\xBD\""},
           {"/", "\"/\""},
       }) {
    EXPECT_EQ(to_json_text(c.in), c.out);
  }
}

TEST(RecordJson, NestedListsAndEmptyLists) {
  ProjectOverview o;
  // One day with an empty scene list, and no unassigned scenes: both lists must come out as [] and
  // not as null.
  o.story_days.push_back({StoryDay{1, 1, "Monday", std::nullopt, std::nullopt}, {}});
  EXPECT_EQ(to_json_text(o),
            R"({"story_days":[{"story_day":{"id":1,"day_number":1,"title":"Monday","date":null,"notes":null},)"
            R"("scenes":[]}],"unassigned_scenes":[]})");
}

// Returns the error text, or empty text when the input is accepted. The record type cannot be
// deduced from the argument, so callers name it.
template <class R>
std::string read_error(const std::string& text) {
  R out;
  auto err = read_input(Json::parse(text), out);
  return err ? *err : "";
}

TEST(InputReading, Refusals) {
  struct Case {
    std::string json;
    std::string error;
  };
  // An integer must be written as one: 3.0 and 1e2 are refused although they are whole.
  // 9223372036854775808 is one above the largest signed 64-bit integer, so its kind is right and
  // its value is not, hence the different wording. With both notes and date wrong, the map in date
  // is reported because date sorts first. Arrays are read by place, id then day_number, and must
  // have exactly five elements.
  const std::vector<Case> story_day_cases = {
      {R"({"day_number":3.0})", "invalid type: floating point `3.0`, expected i64"},
      {R"({"day_number":"3"})", "invalid type: string \"3\", expected i64"},
      {R"({"day_number":1e2})", "invalid type: floating point `100.0`, expected i64"},
      {R"({"day_number":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"day_number":null})", "invalid type: null, expected i64"},
      {R"({"title":5})", "invalid type: integer `5`, expected a string"},
      {R"({"title":"t"})", "missing field `day_number`"},
      {R"({"notes":[],"date":{}})", "invalid type: map, expected a string"},
      {R"([null,3])", "invalid length 2, expected struct StoryDayInput with 5 elements"},
      {R"([null,3,null,null,null,null])", "invalid length 6, expected fewer elements in array"},
      {R"([null,"x"])", "invalid type: string \"x\", expected i64"},
      {R"("day")", "invalid type: string \"day\", expected struct StoryDayInput"},
      {R"(null)", "invalid type: null, expected struct StoryDayInput"},
      {R"(true)", "invalid type: boolean `true`, expected struct StoryDayInput"},
  };
  for (const auto& c : story_day_cases) EXPECT_EQ(read_error<StoryDayInput>(c.json), c.error) << c.json;

  EXPECT_EQ(read_error<CharacterInput>(R"({"character_name":"A"})"), "missing field `character_type`");
  // Both required fields are missing here, and character_name is the one reported.
  EXPECT_EQ(read_error<CharacterInput>(R"({"notes":"n"})"), "missing field `character_name`");
  // The database column is called type, but the input key is character_type, so a type key does
  // not fill it.
  EXPECT_EQ(read_error<CharacterInput>(R"({"character_name":"A","type":"extra"})"), "missing field `character_type`");
  EXPECT_EQ(read_error<CostumeInput>(R"({"name":"Coat"})"), "missing field `character_id`");
  // The elements given are acceptable in themselves; the array is refused for its length.
  EXPECT_EQ(read_error<SceneInput>(R"([null,"1"])"), "invalid length 2, expected struct SceneInput with 16 elements");
  EXPECT_EQ(read_error<CharacterInput>(R"([])"), "invalid length 0, expected struct CharacterInput with 8 elements");
  EXPECT_EQ(read_error<CostumeInput>(R"([null])"), "invalid length 1, expected struct CostumeInput with 5 elements");
}

TEST(InputReading, PresentKeysAreCheckedInByteOrderBeforeMissingOnes) {
  // "episode" sorts before "scene_number" and "title"; the first bad present key wins.
  EXPECT_EQ(read_error<SceneInput>(R"({"title":1,"episode":2})"), "invalid type: integer `2`, expected a string");
  // A wrong value in a key that is present outranks the required scene_number that is missing.
  EXPECT_EQ(read_error<SceneInput>(R"({"title":"t","episode":2})"), "invalid type: integer `2`, expected a string");
  // The missing field is reported once the keys that are present have been read without error.
  EXPECT_EQ(read_error<SceneInput>(R"({"title":"t"})"), "missing field `scene_number`");
}

TEST(InputReading, Accepts) {
  // Three spellings of one input: optional keys left out, given as null, and the array form. They
  // must read the same.
  StoryDayInput a, b, c;
  EXPECT_FALSE(read_input(Json::parse(R"({"day_number":3})"), a));
  EXPECT_FALSE(read_input(Json::parse(R"({"id":null,"day_number":3,"title":null})"), b));
  EXPECT_FALSE(read_input(Json::parse(R"([null,3,null,null,null])"), c));
  // Pointers let the loop look at the records themselves without copying them.
  for (const auto* in : {&a, &b, &c}) {
    EXPECT_FALSE(in->id.has_value());
    EXPECT_EQ(in->day_number, 3);
    EXPECT_FALSE(in->title.has_value());
  }
  StoryDayInput negative;
  // The reader checks the kind and the 64-bit range, not whether a day number makes sense.
  EXPECT_FALSE(read_input(Json::parse(R"({"day_number":-1})"), negative));
  EXPECT_EQ(negative.day_number, -1);

  SceneInput scene;
  // An unknown key such as whatever is passed over, and an empty scene_number counts as present.
  EXPECT_FALSE(read_input(Json::parse(R"({"id":4,"scene_number":"","created_at":"x","whatever":[1]})"), scene));
  EXPECT_EQ(scene.id, 4);
  EXPECT_EQ(scene.scene_number, "");

  CharacterInput character;
  EXPECT_FALSE(read_input(Json::parse(R"({"character_name":"A","character_type":"x","quantity":9223372036854775807})"),
                          character));
  // The largest value that still fits, one below the integer refused in the cases above.
  EXPECT_EQ(character.quantity, INT64_MAX);
  EXPECT_EQ(character.character_type, "x") << "enumerations are the database's to check";
}

TEST(InputReading, DispatcherNamesTheInputKey) {
  // Declared before the core, so the folder is removed after the core that uses it is gone.
  TempDir dir;
  Core core(AppHandle::with_data_dir(dir.path()));
  // No project is created or opened, so the argument error has to come before any need for one.
  Reply r = core.invoke("upsert_character", Json::parse(R"({"input":{"character_name":"A"}})"));
  ASSERT_EQ(r.kind, Reply::Kind::Error);
  // The error reply is itself a JSON string and has to be parsed before the text can be compared.
  EXPECT_EQ(Json::parse(r.json).get<std::string>(),
            "invalid args `input` for command `upsert_character`: missing field `character_type`");
}

TEST(FloatText, ShortestWithPoint) {
  // A whole number keeps a ".0", which marks it as floating point, and 1e20 is written out in
  // digits without an exponent.
  EXPECT_EQ(format_float(1.0), "1.0");
  EXPECT_EQ(format_float(0.1), "0.1");
  EXPECT_EQ(format_float(1.25), "1.25");
  EXPECT_EQ(format_float(1e20), "100000000000000000000.0");
  EXPECT_EQ(format_float(-0.5), "-0.5");
}

}  // namespace
}  // namespace quillory::testing
