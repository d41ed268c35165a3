// quillory-generate PATH: writes a large production (5,000 scenes, 500 characters) for trying the
// application and the benchmarks on realistic data.
#include <iostream>

#include "production_generator.h"
#include "settings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillory-generate PATH\n";
    return 2;
  }
  const auto data_dir = std::filesystem::temp_directory_path() / "quillory-generate-settings";
  quillory::Core core(quillory::AppHandle::with_data_dir(data_dir));
  try {
    const auto p = quillory::bench::generate_production(core, argv[1]);
    std::cout << "wrote " << p.scene_ids.size() << " scenes, " << p.character_ids.size() << " characters, "
              << p.costume_ids.size() << " costumes to " << argv[1] << "\n";
  } catch (const std::exception& e) {
    std::cerr << "quillory-generate: " << e.what() << "\n";
    return 1;
  }
  std::filesystem::remove_all(data_dir);
  return 0;
}
