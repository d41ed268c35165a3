// The generator behind the benchmarks: every row is written by the command that the interface
// would use for it, so the file has the shape real use gives it.
#include "production_generator.h"

#include <algorithm>
#include <stdexcept>

namespace quillory::bench {

// Builds the benchmark production by issuing commands one after another through a helper that
// throws on any reply other than Ok, so the first failure ends the run with the command and its
// arguments in the message. Ids returned by earlier commands feed the later ones, which fixes the
// order: story days and locations, then scenes that refer to them, then characters with their
// costumes, and last the casting that joins characters and costumes to scenes. One generator with
// a fixed seed makes all random choices, so the sequence of draws is part of the result.
Json must(Core& core, std::string_view command, const Json& args) {
  Reply reply = core.invoke(command, args);
  if (reply.kind != Reply::Kind::Ok) {
    throw std::runtime_error(std::string(command) + " " + args.dump() + " failed: " + reply.json);
  }
  return Json::parse(reply.json);
}

namespace {

constexpr const char* kIntExt[] = {"INT", "EXT", "INT/EXT"};
constexpr const char* kTimeOfDay[] = {"DAY", "NIGHT", "MORNING", "EVENING"};
constexpr const char* kWeather[] = {"CLEAR", "RAIN", "SNOW", "WIND"};
constexpr const char* kCondition[] = {"CLEAN", "DIRTY", "WET", "BLOODY", "DAMAGED"};

// A small deterministic generator, so every run builds the same file.
struct Lcg {
  // The seed is constant; changing it or the multiplier changes the generated data.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::size_t next(std::size_t bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of a generator modulo 2^64 repeat with short periods, so the top 31 bits are
    // used. The result lies in 0 to bound - 1, and bound must not be zero.
    return static_cast<std::size_t>((state >> 33) % bound);
  }
};

}  // namespace

Production generate_production(Core& core, const std::string& path, const ProductionSize& size) {
  Production p;
  Lcg rng;
  // Comes first because the following commands write into the project it leaves open.
  must(core, "create_project", {{"path", path}, {"title", "Benchmark Production"}});

  for (int d = 1; d <= size.story_days; ++d) {
    p.story_day_ids.push_back(must(core, "upsert_story_day",
                                   {{"input", {{"day_number", d}, {"title", "Day " + std::to_string(d)}}}})["id"]);
  }

  // Runs parallel to p.location_ids: details[i] holds the detail ids of location i, so a scene can
  // pick a detail that belongs to its own location.
  std::vector<std::vector<std::int64_t>> details;
  for (int l = 0; l < size.locations; ++l) {
    const auto id = must(core, "create_location", {{"name", "Location " + std::to_string(l)}, {"notes", nullptr}})["id"];
    p.location_ids.push_back(id);
    details.emplace_back();
    for (int k = 0; k < size.details_per_location; ++k) {
      details.back().push_back(must(core, "create_location_detail",
                                    {{"locationId", id}, {"name", "Room " + std::to_string(k)}})["id"]);
    }
  }

  // Null for the first scene, as it has no predecessor; from then on the id of the scene just
  // inserted, which chains the scenes in story order.
  Json after = nullptr;
  for (int s = 0; s < size.scenes; ++s) {
    const auto scene = must(core, "insert_scene_after", {{"afterId", after}});
    const std::int64_t id = scene["id"];
    p.scene_ids.push_back(id);
    after = id;
    const std::size_t location = rng.next(p.location_ids.size());
    // The braces evaluate from left to right, so the draws happen in the order of the fields.
    // Moving or adding a drawn field shifts every later choice. The story day is spread evenly
    // instead: with 5,000 scenes and 40 days, scenes 0 to 124 get index 0 and scene 4999 gets 4999
    // * 40 / 5000 = 39. Episodes split the same way into eight, E1 to E8, of 625 scenes each.
    Json input = {{"id", id},
                  {"scene_number", std::to_string(s + 1)},
                  {"story_day_id", p.story_day_ids[static_cast<std::size_t>(s) * p.story_day_ids.size() /
                                                   static_cast<std::size_t>(size.scenes)]},
                  {"title", "Scene " + std::to_string(s + 1)},
                  {"synopsis", "Something happens in scene " + std::to_string(s + 1) + "."},
                  {"location_id", p.location_ids[location]},
                  {"location_detail_id", details[location][rng.next(details[location].size())]},
                  {"int_ext", kIntExt[rng.next(3)]},
                  {"time_of_day", kTimeOfDay[rng.next(4)]},
                  {"weather", kWeather[rng.next(4)]},
                  {"baseline_condition", kCondition[rng.next(5)]},
                  {"page_count", "1 2/8"},
                  {"episode", "E" + std::to_string(1 + s * 8 / size.scenes)}};
    must(core, "update_scene", {{"input", input}});
  }

  // Principals must stay first: the casting below takes indices below size.principals in
  // p.character_ids to be principals.
  const std::pair<const char*, int> kinds[] = {{"principal", size.principals}, {"extra", size.extras},
                                               {"stunt", size.stunts},         {"double", size.doubles},
                                               {"stuntdouble", size.stunt_doubles}};
  // Parallel to p.character_ids, so one index finds both a character and its costumes.
  std::vector<std::vector<std::int64_t>> costumes_of;
  for (const auto& [type, count] : kinds) {
    for (int c = 0; c < count; ++c) {
      // Stays empty for the other kinds, whose role number is then sent as null.
      const std::string principal = std::string(type) == "principal" ? std::to_string(c + 1) : "";
      // The actor number counts across all kinds, since it uses the ids collected so far: with 200
      // principals, the first extra is played by Actor 201.
      Json input = {{"character_name", std::string(type) + " " + std::to_string(c + 1)},
                    {"character_type", type},
                    {"role_number", principal.empty() ? Json(nullptr) : Json(principal)},
                    {"actor_name", "Actor " + std::to_string(p.character_ids.size() + 1)},
                    {"quantity", std::string(type) == "extra" ? 12 : 1}};
      const std::int64_t id = must(core, "upsert_character", {{"input", input}})["id"];
      p.character_ids.push_back(id);
      costumes_of.emplace_back();
      for (int k = 0; k < size.costumes_per_character; ++k) {
        const std::int64_t costume = must(core, "upsert_costume",
                                          {{"input",
                                            {{"character_id", id},
                                             {"name", "Costume " + std::to_string(k + 1)},
                                             {"description", "Coat, shirt, trousers"}}}})["id"];
        p.costume_ids.push_back(costume);
        costumes_of.back().push_back(costume);
      }
    }
  }

  for (const std::int64_t scene : p.scene_ids) {
    std::vector<std::size_t> cast;
    // Repeats until enough different characters are found, so the production needs at least
    // characters_per_scene of them.
    while (cast.size() < static_cast<std::size_t>(size.characters_per_scene)) {
      // Principals appear far more often than the rest of the cast.
      const std::size_t pick = rng.next(4) < 3 ? rng.next(static_cast<std::size_t>(size.principals))
                                               : rng.next(p.character_ids.size());
      // A repeated pick is dropped and drawn again, which keeps a character from being assigned
      // twice to one scene.
      if (std::find(cast.begin(), cast.end(), pick) == cast.end()) cast.push_back(pick);
    }
    for (std::size_t k = 0; k < cast.size(); ++k) {
      const std::int64_t character = p.character_ids[cast[k]];
      must(core, "assign_character_to_scene", {{"sceneId", scene}, {"characterId", character}});
      must(core, "update_actor_notes",
           {{"sceneId", scene}, {"characterId", character}, {"actorNotes", "Notes for scene " + std::to_string(scene)}});
      // Only the first picks get a costume, by default three of five, so scenes also contain
      // characters without one. The costume comes from the character's own list.
      if (k < static_cast<std::size_t>(size.assignments_per_scene)) {
        const auto& wardrobe = costumes_of[cast[k]];
        must(core, "set_scene_character_costume", {{"sceneId", scene}, {"costumeId", wardrobe[rng.next(wardrobe.size())]}});
      }
    }
  }
  return p;
}

}  // namespace quillory::bench
