// Strict base64 decoding and the PDF file command built on it.
#include "test_support.h"

#include "base64.h"

namespace quillory::testing {
namespace {

TEST(Base64, DecodesCanonicalText) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // The length 3 is given for the AAEC bytes because a plain literal would end at its first zero
  // byte. "+/+/" exercises the last two symbols of the alphabet: values 62, 63, 62, 63 pack into
  // fb ff bf.
  for (const auto& c : std::vector<Case>{{"", ""},
                                         {"AAEC", std::string("\x00\x01\x02", 3)},
                                         {"TWFu", "Man"},
                                         {"TWE=", "Ma"},
                                         {"TQ==", "M"},
                                         {"+/+/", "\xfb\xff\xbf"},
                                         {"JVBERi0xLjQK", "%PDF-1.4\n"}}) {
    std::string out, error;
    EXPECT_TRUE(base64::decode(c.text, out, error)) << c.text << ": " << error;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
}

TEST(Base64, RefusesAnythingElse) {
  struct Case {
    std::string text;
    std::string error_part;
  };
  // TR== and TWF= have valid symbols and length but set bits that belong to no output byte: R is
  // 010001, and after its top two bits finish the byte "M", 0001 is left over. The canonical
  // spelling is TQ==, where the rest is zero.
  for (const auto& c : std::vector<Case>{
           {"AAEC\n", "Invalid symbol byte 0x0a, offset 4"},
           {"AAE", "Invalid input length 3"},
           {"AA EC", "Invalid symbol ' ', offset 2"},
           {"TWF-", "Invalid symbol '-', offset 3"},
           {"TWE", "Invalid input length 3"},
           {"TQ=", "Invalid input length 3"},
           {"TWFu====", "Invalid padding"},
           {"T===", "Invalid padding"},
           {"TQ==TQ==", "Invalid padding"},
           {"TR==", "Invalid last symbol 'R', offset 1"},
           {"TWF=", "Invalid last symbol 'F', offset 2"},
           {"=AAA", "Invalid padding"},
       }) {
    std::string out, error;
    EXPECT_FALSE(base64::decode(c.text, out, error)) << c.text;
    // Looks for a part of the message, so wording around the expected reason may change without
    // failing the test.
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.text << ": " << error;
  }
}

class SavePdf : public CoreTest {};

TEST_F(SavePdf, WritesTheDecodedBytes) {
  const auto path = file("out.pdf");
  EXPECT_EQ(ok("save_pdf_to_path", {{"path", path}, {"data", "AAEC"}}), nullptr);
  EXPECT_EQ(read_file(path), std::string("\x00\x01\x02", 3));
  ok("save_pdf_to_path", {{"path", path}, {"data", "JVBERi0xLjQK"}});
  EXPECT_EQ(read_file(path), "%PDF-1.4\n") << "an existing file is replaced";
}

TEST_F(SavePdf, RefusesBadDataAndWritesNothing) {
  // One text has a bad symbol after a valid group and the other a bad length; both must be refused
  // before the target file is created.
  for (const char* data : {"AAEC\n", "AAE"}) {
    const auto e = err("save_pdf_to_path", {{"path", file("bad.pdf")}, {"data", data}}).get<std::string>();
    EXPECT_EQ(e.rfind("Invalid base64 PDF data: ", 0), 0u) << e;
  }
  EXPECT_FALSE(std::filesystem::exists(file("bad.pdf")));
}

// A PDF never replaces a project: not the open one, however its path is spelled, and not any
// other SQLite database. The file stays as it was and the open project keeps working.
TEST_F(SavePdf, RefusesToWriteOverTheOpenProjectOrAnotherDatabase) {
  const auto other = create_project("other.db", "Other");
  // Created second, so this is the project that is open during the cases below, and other.db
  // stands for a database that is not.
  const auto project = create_project("show.db", "Show");
  std::filesystem::create_directory(file("sub"));
  std::filesystem::create_symlink(project, file("link.pdf"));
  // A hard link has its own path and nothing to resolve, so comparing paths cannot reveal it; the
  // check has to recognise the file itself.
  std::filesystem::create_hard_link(project, file("hard.pdf"));
  std::filesystem::create_symlink(other, file("other-link.pdf"));
  const std::string open_project = " is the open project; choose another file name";
  const std::string database = " is a project file (an SQLite database); choose another file name";
  struct Case {
    std::string path;
    std::string refusal;
  };
  for (const Case& c : std::vector<Case>{
           {project, open_project},
           {file("sub/../show.db"), open_project},
           {temp_.path().string() + "//./show.db", open_project},
           {file("link.pdf"), open_project},
           {file("hard.pdf"), open_project},
           {other, database},
           {file("other-link.pdf"), database},
       }) {
    // Read again for every case, so a changed file is reported against the path that caused it.
    const std::string project_bytes = read_file(project);
    const std::string other_bytes = read_file(other);
    EXPECT_EQ(err("save_pdf_to_path", {{"path", c.path}, {"data", "JVBERi0xLjQK"}}),
              "Failed to write PDF: " + c.path + c.refusal);
    // A plain boolean comparison keeps the binary contents of the database out of the failure
    // output.
    EXPECT_TRUE(read_file(project) == project_bytes) << c.path;
    EXPECT_TRUE(read_file(other) == other_bytes) << c.path;
  }
  EXPECT_EQ(ok("get_project_overview")["story_days"], Json::array());

  // With no project open, a project file is still an SQLite database.
  ok("close_project");
  // The same path now gets the other refusal text, which shows that the database check does not
  // depend on a project being open.
  EXPECT_EQ(err("save_pdf_to_path", {{"path", project}, {"data", "JVBERi0xLjQK"}}),
            "Failed to write PDF: " + project + database);
  EXPECT_EQ(ok("open_project", {{"path", project}})["title"], "Show");
}

// The command does not create missing parent folders; the system's error reaches the caller in the
// "(os error N)" form.
TEST_F(SavePdf, MissingFolderIsAWriteFailure) {
  const auto path = file("missing/out.pdf");
  EXPECT_EQ(err("save_pdf_to_path", {{"path", path}, {"data", "AAEC"}}),
            "Failed to write PDF: No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace quillory::testing
