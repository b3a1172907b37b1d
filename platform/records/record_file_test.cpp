// Tests of RecordFile's walk to the next whole record above a key: keys in byte order, the
// key itself passed over, damaged records (of another length, under another key, under a key
// of another length) stepped over, TEXT records taken as their bytes, the end of the file.
#include "platform/records/record_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/record_file_maker.h"
#include "tests/support/temp_folder.h"

namespace velt {
namespace {

constexpr RecordFileLayout kLayout{96, 0, 12};

std::string Record(std::string_view key, char fill = '5') {
  std::string record(key);
  record.resize(96, fill);
  return record;
}

void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error != nullptr ? error : "") << " in " << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// The key as 12 bytes: `text` filled with `fill`.
std::array<uint8_t, 12> Key(std::string_view text, char fill) {
  std::array<uint8_t, 12> key{};
  key.fill(static_cast<uint8_t>(fill));
  for (size_t i = 0; i < text.size() && i < key.size(); ++i) key[i] = static_cast<uint8_t>(text[i]);
  return key;
}

class FindNextWholeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> records = {Record("ABC   930319"), Record("ABC   930326"),
                                              Record("ABD   930326"),
                                              Record("ZZ\xff\xff\xff\xff"
                                                     "930326")};
    std::vector<std::string_view> views(records.begin(), records.end());
    std::string detail;
    ASSERT_EQ(CreateRecordFile(path_, kLayout, views, &detail), RecordFileResult::kOk) << detail;
    // Damaged ones between them: too short, under a key not its own, under a key of 8 bytes,
    // and a whole record stored as TEXT.
    Sql(path_,
        "INSERT INTO records VALUES(CAST('ABC   930400' AS BLOB), CAST('short' AS BLOB));"
        "INSERT INTO records VALUES(CAST('ABCD  930326' AS BLOB), CAST('" +
            Record("XYZ   930326") +
            "' AS BLOB));"
            "INSERT INTO records VALUES(CAST('ABCE  93' AS BLOB), CAST('" +
            Record("ABCE  93") + "' AS BLOB));" +
            "INSERT INTO records VALUES(CAST('ABCF  930326' AS BLOB), '" + Record("ABCF  930326") +
            "');");
    ASSERT_EQ(file_.Open(path_, 0, nullptr), RecordFileResult::kOk);
  }

  testing::TempFolder folder_{"velt-record-file-"};
  const std::string path_ = folder_ / "issue.OPT";
  RecordFile file_;
};

TEST_F(FindNextWholeTest, StepsOverTheKeyItselfAndDamagedRecords) {
  struct Case {
    std::array<uint8_t, 12> from;
    const char* expected;  // the key found; nullptr: no record
  };
  const Case kCases[] = {
      {Key("", '\0'), "ABC   930319"},             // before every key
      {Key("ABC   930319", ' '), "ABC   930326"},  // the key itself is not above itself
      {Key("ABC   93031", '8'), "ABC   930319"},   // just below a key
      {Key("ABC   ", '\xff'), "ABCF  930326"},     // past ABC: 930400, ABCD and ABCE stepped over
      {Key("ABCF  930326", ' '), "ABD   930326"},
      {Key("ABD   930326", ' '),
       "ZZ\xff\xff\xff\xff"
       "930326"},
      {Key("ZZ", '\xff'), nullptr},  // above every key
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected != nullptr ? c.expected : "none");
    std::array<uint8_t, 96> record{};
    std::array<uint8_t, 12> key = c.from;
    const RecordFileResult result = file_.FindNextWhole(key.data(), record.data(), key.data());
    if (c.expected == nullptr) {
      EXPECT_EQ(result, RecordFileResult::kNoRecord);
      EXPECT_EQ(key, c.from);  // nothing written
      continue;
    }
    ASSERT_EQ(result, RecordFileResult::kOk);
    const std::string found(key.begin(), key.end());
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(std::string(record.begin(), record.end()), Record(c.expected));
  }
}

TEST_F(FindNextWholeTest, AClosedFileIsAnIoError) {
  file_.Close();
  std::array<uint8_t, 96> record{};
  std::array<uint8_t, 12> key = Key("", '\0');
  EXPECT_EQ(file_.FindNextWhole(key.data(), record.data(), key.data()), RecordFileResult::kIoError);
}

}  // namespace
}  // namespace velt
