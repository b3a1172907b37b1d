// Tests of the record engine on real files in a temporary folder: the look-up at or below a
// key, the buffer rules, the open of damaged and foreign files (never creating anything), a
// hot journal and a writer's lock made by a child process, a file made with the sqlite3
// shell, the position block's checks and the Stop.
#include "platform/records/record_engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/records/record_file.h"
#include "tests/support/record_file_maker.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

// Records of 96 bytes whose key is 12 bytes at offset 0, so the first 12 characters of each record
// made below are also its key.
constexpr RecordFileLayout kLayout{96, 0, 12};

// A 96-byte record of `ticker` (6 characters) and `date` (6), the rest `fill`.
std::string Record(std::string_view ticker, std::string_view date, char fill = '5') {
  // The ticker is not padded here, so callers pass it blank-filled to six characters, as in "IBM
  // ". A shorter one would move the date and put fill characters into the 12 key bytes.
  std::string record = std::string(ticker) + std::string(date);
  record.resize(96, fill);
  return record;
}

// A set, because directory iteration has no fixed order. Journals and other files that SQLite
// might leave beside a database appear in it too, which is what the comparisons of listings rely
// on.
std::set<std::string> FolderListing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Replaces whatever the file held. A failed ASSERT leaves only this helper, not the test that
// called it.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good());
}

// sqlite3_open creates a missing file, so this serves both to make a database from nothing and to
// add rows to one from MakeFile. The statement is checked with EXPECT rather than ASSERT so that
// the error text is still freed and the connection closed after a failure; an open connection
// could keep locks on the file.
void Sql(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(code, SQLITE_OK) << (error != nullptr ? error : "") << " in " << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// Gives each test a fresh folder, vector and engine. The members are public because the damage
// cases below are lambdas that reach MakeFile through a RecordEngineTest reference.
class RecordEngineTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velt-engine-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string then holds the real folder name.
    // The engine ends a name at its first blank, so these tests need a temporary path without
    // blanks.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // Steps out of the folder before deleting it, if EnterFolder was used. The engine is destroyed
    // only after this, so files may still be open here; POSIX lets an open file be unlinked.
    if (!previous_folder_.empty()) fs::current_path(previous_folder_);
    fs::remove_all(folder_);
  }

  fs::path MakeFile(const std::string& name, const std::vector<std::string>& records) {
    fs::path path = folder_ / name;
    // The views point into `records`, which lives until the call returns. The result is checked
    // with EXPECT because ASSERT cannot be used in a function that returns a value, so the path
    // comes back even after a failure.
    std::vector<std::string_view> views(records.begin(), records.end());
    std::string detail;
    EXPECT_EQ(CreateRecordFile(path, kLayout, views, &detail), RecordFileResult::kOk) << detail;
    return path;
  }

  // Open with the name NUL-ended in a 255-byte key buffer.
  int16_t Open(const fs::path& path, uint8_t* position) {
    // 255 is the largest length that the 8-bit key_length can state. The array starts zeroed, so a
    // path of up to 254 bytes is followed by the NUL that ends the name; a path of more than 255
    // bytes would run past the array.
    std::array<uint8_t, 255> key{};
    const std::string name = path.string();
    std::copy(name.begin(), name.end(), key.begin());
    return Call(0, position, scratch_.data(), key.data(), static_cast<uint8_t>(key.size()));
  }

  // Goes through the port in the vector, as a caller of the resident engine would. data_length_ is
  // passed in as the room and copied back afterwards, so a test sets it before a call and reads
  // the outcome from it. A successful look-up therefore changes the room offered to the next call.
  int16_t Call(uint16_t operation, uint8_t* position, uint8_t* data, uint8_t* key,
               uint8_t key_length, int8_t key_number = 0) {
    RecordParameterBlock block;
    block.operation = operation;
    block.position_block = position;
    block.data = data;
    block.data_length = data_length_;
    block.key = key;
    block.key_length = key_length;
    block.key_number = key_number;
    // No engine status is -1, so a call that left the status unset would show. The same value is
    // returned when the vector holds no port, as after a Stop.
    block.status = -1;
    if (vector_.Port() == nullptr) return -1;
    vector_.Port()->Call(block);
    data_length_ = block.data_length;
    return block.status;
  }

  // Get Less Than or Equal with a 12-byte key buffer holding `key`.
  int16_t Find(uint8_t* position, std::string_view key, std::string* found_key,
               std::string* record) {
    // The key may have at most 12 characters; a shorter one is filled up with NUL bytes. Both
    // buffers are handed back whatever the status, so that tests can check that a failed look-up
    // left them alone.
    std::array<uint8_t, 12> key_buffer{};
    std::copy(key.begin(), key.end(), key_buffer.begin());
    // Has room for exactly one record even when data_length_ claims more, as the 200 in the first
    // look-up test does. That works because the engine writes the layout's record length, not the
    // room it was offered.
    std::array<uint8_t, 96> data{};
    const int16_t status = Call(11, position, data.data(), key_buffer.data(), 12);
    found_key->assign(key_buffer.begin(), key_buffer.end());
    record->assign(data.begin(), data.end());
    return status;
  }

  // Makes `body` run in the folder (for names without a path).
  void EnterFolder() {
    // The current folder belongs to the whole process, so it is kept for TearDown to restore
    // before the next test.
    previous_folder_ = fs::current_path();
    fs::current_path(folder_);
  }

  fs::path folder_;
  fs::path previous_folder_;
  // Declared before the engine, so it is built first and destroyed last: the engine installs
  // itself here in its constructor and looks here again in its destructor.
  RecordVector vector_;
  RecordEngine engine_{vector_};
  std::array<uint8_t, kPositionBlockLength> position_{};
  std::array<uint8_t, 96> scratch_{};
  uint16_t data_length_ = 96;
};

// Construction alone makes the engine the port; the fixture makes no call to start it.
TEST_F(RecordEngineTest, StartsResidentInTheVector) {
  EXPECT_EQ(vector_.Port(), &engine_);
  EXPECT_TRUE(engine_.Resident());
}

// Asking for a ticker with 999999 gives its newest date, because no six digits sort above that.
// The engine knows nothing of tickers: HPQ is not in the file, so its look-up succeeds with the
// ABC record before it, and a caller has to compare the found key with the one it wanted.
TEST_F(RecordEngineTest, GetLessOrEqualFindsTheGreatestKeyNotAbove) {
  // Each record has its own fill digit, so a right key returned with another record's body would
  // still fail the comparison.
  const std::vector<std::string> records = {
      Record("AAPL  ", "930312", '1'), Record("AAPL  ", "930319", '2'),
      Record("AAPL  ", "930326", '3'), Record("ABC   ", "000105", '4'),
      Record("ABC   ", "930326", '5'), Record("IBM   ", "930326", '6'),
      Record("MSFT  ", "930305", '7')};
  ASSERT_EQ(Open(MakeFile("issue.opt", records), position_.data()), 0);

  struct Case {
    const char* key;
    int16_t status;
    const char* found;  // the key and record expected on status 0
  };
  const Case kCases[] = {
      {"AAPL  999999", 0, "AAPL  930326"},  // newest of several dates
      {"ABC   999999", 0, "ABC   930326"},  // 930326 sorts after 000105
      {"HPQ   999999", 0, "ABC   930326"},  // between two tickers: the one before
      {"AAPL  930319", 0, "AAPL  930319"},  // an exact key
      {"AAPL  930318", 0, "AAPL  930312"},
      {"ZZZZZZ999999", 0, "MSFT  930305"},         // after every key: the last
      {"A     999999", kEngineNoRecord, nullptr},  // before every key
      {"AAPL  930311", kEngineNoRecord, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    data_length_ = 200;  // room only; the record is 96
    std::string found_key, record;
    EXPECT_EQ(Find(position_.data(), c.key, &found_key, &record), c.status);
    if (c.status == 0) {
      EXPECT_EQ(found_key, c.found);
      // The expected record is the one that starts with the expected key, as the key is at offset
      // 0.
      const auto expected = std::find_if(records.begin(), records.end(), [&](const auto& r) {
        return r.compare(0, 12, c.found) == 0;
      });
      EXPECT_EQ(record, *expected);
      EXPECT_EQ(data_length_, 96);
    } else {
      EXPECT_EQ(found_key, c.key);  // the key buffer is left as it was
      EXPECT_EQ(record, std::string(96, '\0'));
      EXPECT_EQ(data_length_, 200);  // the data length too
    }
  }
}

// Buffers larger than the stated room are filled with 0xEE, and the whole of each is compared
// after the call. A byte written past the room, or any byte written on a failure, would show as a
// changed 0xEE or key character.
TEST_F(RecordEngineTest, BufferRoomIsCheckedAndNeverOverrun) {
  ASSERT_EQ(Open(MakeFile("issue.opt", {Record("IBM   ", "930326")}), position_.data()), 0);
  struct Case {
    uint16_t data_room;
    uint8_t key_room;
    int8_t key_number;
    int16_t status;
  };
  const Case kCases[] = {
      {96, 12, 0, 0},
      {120, 20, 0, 0},  // more room than needed: only 96 and 12 bytes are written
      {95, 12, 0, kEngineDataBufferTooShort},
      {0, 12, 0, kEngineDataBufferTooShort},
      {96, 11, 0, kEngineKeyBufferTooShort},
      {96, 0, 0, kEngineKeyBufferTooShort},
      {96, 12, 1, kEngineInvalidKeyNumber},
  };
  for (const Case& c : kCases) {
    // Without the int, the 8-bit key room would be printed as a character.
    SCOPED_TRACE(testing::Message() << c.data_room << "/" << int{c.key_room});
    std::array<uint8_t, 128> data;
    data.fill(0xEE);
    std::array<uint8_t, 32> key;
    key.fill(0xEE);
    const std::string wanted = "IBM   999999";
    // Only as much of the key as the stated room holds is put in: with a room of 11 the last 9 is
    // left out and byte 11 stays 0xEE.
    std::copy_n(wanted.begin(), std::min<size_t>(c.key_room, wanted.size()), key.begin());
    // The expected buffers are copied after the key is in place, so for a failed call they demand
    // exactly the bytes that were passed in.
    auto expected_data = data;
    auto expected_key = key;
    if (c.status == 0) {
      const std::string record = Record("IBM   ", "930326");
      std::copy(record.begin(), record.end(), expected_data.begin());
      // On success the found key replaces the wanted one: IBM   999999 becomes IBM   930326, and
      // bytes 12 to 31 stay 0xEE.
      std::copy_n(record.begin(), 12, expected_key.begin());
    }
    data_length_ = c.data_room;
    EXPECT_EQ(Call(11, position_.data(), data.data(), key.data(), c.key_room, c.key_number),
              c.status);
    EXPECT_EQ(data, expected_data);  // nothing beyond the record, nothing on failure
    EXPECT_EQ(key, expected_key);
    if (c.status == 0) {
      EXPECT_EQ(data_length_, 96);
    } else {
      EXPECT_EQ(data_length_, c.data_room);
    }
  }
}

// The names are relative, so that a 12-byte buffer can be filled exactly by a 12-character name. A
// full path could not show the case without a terminator.
TEST_F(RecordEngineTest, OpenTakesTheNameUpToNulBlankOrTheWholeKeyBuffer) {
  MakeFile("#_930329.OPT", {Record("IBM   ", "930326")});
  EnterFolder();
  struct Case {
    std::string key;  // the whole key buffer
    int16_t status;
  };
  // The strings with a NUL inside are built with their length (12 + 1 + 7 = 20, and 1 + 12 = 13);
  // from the literal alone they would end at the NUL.
  const Case kCases[] = {
      {"#_930329.OPT", 0},  // fills all 12 bytes, no terminator
      {std::string("#_930329.OPT\0garbage", 20), 0},
      {"#_930329.OPT trailing", 0},
      {"#_930329.OP", kEngineFileNotFound},  // 11 bytes of room cut the name
      {std::string("\0#_930329.OPT", 13), kEngineInvalidFileName},
      {" #_930329.OPT", kEngineInvalidFileName},
      {"", kEngineInvalidFileName},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    // The buffer is exactly as long as the key length passed, with nothing after it to end the
    // name. For the empty case data() may be null, and the engine then finds a name of length 0
    // either way.
    std::vector<uint8_t> key(c.key.begin(), c.key.end());
    std::array<uint8_t, kPositionBlockLength> position{};
    data_length_ = 96;
    EXPECT_EQ(
        Call(0, position.data(), scratch_.data(), key.data(), static_cast<uint8_t>(key.size())),
        c.status);
    EXPECT_EQ(data_length_, 96);
    EXPECT_EQ(std::vector<uint8_t>(c.key.begin(), c.key.end()), key);  // the name is not written
    if (c.status == 0) {
      // Gives the handle back, since the block that designates it goes out of scope with this
      // case.
      EXPECT_EQ(Call(1, position.data(), scratch_.data(), nullptr, 0), 0);
    }
  }
  // The look for the cut name "#_930329.OP" must not have created a file of that name.
  EXPECT_EQ(FolderListing(folder_), std::set<std::string>{"#_930329.OPT"});
}

// Runs `writer` on the database at `path` in a child process that then dies at once.
void DieInChild(const fs::path& path, const std::function<void(sqlite3*)>& writer) {
  // The connection is opened in the child, after the fork, because an SQLite connection must not
  // be carried across one. The child leaves by _exit, so neither the fixture's destructors nor
  // gtest's exit handling run a second time there.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(3);
    writer(db);
    _exit(0);  // no commit, no close: the journal stays hot
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A nonzero exit code means that the child failed to prepare the file: 3 when it could not open
  // the database, or whatever code the writer itself left with.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::vector<std::string> ManyRecords(int count) {
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) {
    // Starting at 10000 keeps every ticker at six characters, and the records in key order: 400 of
    // them run from T10000 to T10399. This holds for up to 90000 records.
    std::string ticker = "T" + std::to_string(10000 + i);
    records.push_back(Record(ticker, "930326"));
  }
  return records;
}

// `make` leaves at `path` whatever the case needs, or nothing at all; `test` gives it access to
// MakeFile. `status` is what Open must then answer.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& path, RecordEngineTest& test)> make;
  int16_t status;
};

// Each case prepares one bad path in a folder of its own, then opens it. Besides the status, the
// folder's listing must be the same before and after, the position block must designate nothing,
// and no handle may stay in use.
TEST_F(RecordEngineTest, FailedOpensCreateNothingAndOpenNothing) {
  // A complete file with one record: 12 key characters and the 84 blanks that printf gives make
  // the 96 bytes. A case built on it is therefore refused for the one thing it adds, not for some
  // other lack.
  const std::string good_schema = std::string(kRecordFileSchema) +
                                  "INSERT INTO file_spec VALUES(96,0,12);"
                                  "INSERT INTO records VALUES(CAST('IBM   930326' AS BLOB), "
                                  "CAST('IBM   930326' || printf('%84s', '') AS BLOB));";
  const DamageCase kCases[] = {
      {"missing", [](const fs::path&, RecordEngineTest&) {}, kEngineFileNotFound},
      {"missing folder on the path",
       [](const fs::path& path, RecordEngineTest&) { fs::remove(path.parent_path()); },
       kEngineFileNotFound},
      {"a folder", [](const fs::path& path, RecordEngineTest&) { fs::create_directory(path); },
       kEngineNotRecordFile},
      {"empty", [](const fs::path& path, RecordEngineTest&) { WriteBytes(path, ""); },
       kEngineNotRecordFile},
      {"zero-filled",
       [](const fs::path& path, RecordEngineTest&) { WriteBytes(path, std::string(8192, '\0')); },
       kEngineNotRecordFile},
      {"text",
       [](const fs::path& path, RecordEngineTest&) {
         WriteBytes(path, Record("IBM   ", "930326") + "\n");
       },
       kEngineNotRecordFile},
      {"truncated",
       [](const fs::path& path, RecordEngineTest& test) {
         // MakeFile writes into the fixture's own folder and the rename moves the file to the
         // case's path, which also frees the name "whole" for the hot journal case. The first half
         // that remains still has the header, whose page count describes the full size.
         const fs::path made = test.MakeFile("whole", ManyRecords(400));
         fs::rename(made, path);
         fs::resize_file(path, fs::file_size(path) / 2);
       },
       kEngineNotRecordFile},
      {"no table records",
       [](const fs::path& path, RecordEngineTest&) {
         Sql(path,
             "CREATE TABLE file_spec(record_length, key_offset, key_length);"
             "INSERT INTO file_spec VALUES(96,0,12);");
       },
       kEngineNotRecordFile},
      {"no table file_spec",
       [](const fs::path& path, RecordEngineTest&) {
         Sql(path, "CREATE TABLE records(key BLOB PRIMARY KEY, record BLOB) WITHOUT ROWID;");
       },
       kEngineNotRecordFile},
      {"file_spec without a row",
       [](const fs::path& path, RecordEngineTest&) { Sql(path, kRecordFileSchema); },
       kEngineNotRecordFile},
      {"file_spec with two rows",
       [good_schema](const fs::path& path, RecordEngineTest&) {
         // The second row equals the first, yet the file is refused: ReadLayout counts rows and
         // does not compare them.
         Sql(path, good_schema + "INSERT INTO file_spec VALUES(96,0,12);");
       },
       kEngineNotRecordFile},
      {"file_spec wrong columns",
       [](const fs::path& path, RecordEngineTest&) {
         Sql(path,
             "CREATE TABLE file_spec(length INTEGER);INSERT INTO file_spec VALUES(96);"
             "CREATE TABLE records(key BLOB PRIMARY KEY, record BLOB) WITHOUT ROWID;");
       },
       kEngineNotRecordFile},
      {"file_spec key beyond the record",
       [](const fs::path& path, RecordEngineTest&) {
         // The key would end at 90 + 12 = 102, beyond the record's 96 bytes.
         Sql(path, std::string(kRecordFileSchema) + "INSERT INTO file_spec VALUES(96,90,12);");
       },
       kEngineNotRecordFile},
      {"file_spec a length that is not an integer",
       [](const fs::path& path, RecordEngineTest&) {
         // 96.5 has no integer form, so SQLite stores it as a REAL, and ReadLayout requires the
         // INTEGER type.
         Sql(path, std::string(kRecordFileSchema) + "INSERT INTO file_spec VALUES(96.5,0,12);");
       },
       kEngineNotRecordFile},
      {"records without column record",
       [](const fs::path& path, RecordEngineTest&) {
         Sql(path,
             "CREATE TABLE file_spec(record_length, key_offset, key_length);"
             "INSERT INTO file_spec VALUES(96,0,12);"
             "CREATE TABLE records(key BLOB PRIMARY KEY, data BLOB) WITHOUT ROWID;");
       },
       kEngineNotRecordFile},
      {"records key not the primary key",
       [](const fs::path& path, RecordEngineTest&) {
         // Both columns exist, but without a PRIMARY KEY clause table_xinfo reports key as no part
         // of a key, and CheckSchema counts no key column.
         Sql(path,
             "CREATE TABLE file_spec(record_length, key_offset, key_length);"
             "INSERT INTO file_spec VALUES(96,0,12);"
             "CREATE TABLE records(key BLOB, record BLOB);");
       },
       kEngineNotRecordFile},
      // A file may compute nothing on the way to its records: no views (which could loop
      // for ever at the open), no virtual tables, no generated columns.
      {"file_spec a view",
       [](const fs::path& path, RecordEngineTest&) {
         // Reading this view would step over 1000000000000 rows before it gave its one, quite
         // valid, layout. The case ends promptly only because CheckSchema looks at the type in the
         // table list before any row is read.
         Sql(path,
             "CREATE VIEW file_spec(record_length, key_offset, key_length) AS "
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
             "SELECT 96, 0, 12 FROM n LIMIT 1 OFFSET 1000000000000;"
             "CREATE TABLE records(key BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) "
             "WITHOUT ROWID;");
       },
       kEngineNotRecordFile},
      {"records a view",
       [](const fs::path& path, RecordEngineTest&) {
         // This view would give correct records at no great cost. It is refused all the same,
         // because the check is on the type of the object and not on what it computes.
         Sql(path,
             "CREATE TABLE file_spec(record_length, key_offset, key_length);"
             "INSERT INTO file_spec VALUES(96,0,12);"
             "CREATE TABLE raw(key BLOB PRIMARY KEY, record BLOB) WITHOUT ROWID;"
             "CREATE VIEW records AS SELECT key, record FROM raw;");
       },
       kEngineNotRecordFile},
      {"file_spec a virtual table",
       [](const fs::path& path, RecordEngineTest&) {
         // Needs an SQLite built with fts4; without it the EXPECT in Sql reports the failure. The
         // extra tables that fts4 makes have longer names, so CheckSchema does not count them as
         // file_spec.
         Sql(path,
             "CREATE VIRTUAL TABLE file_spec USING fts4(record_length, key_offset, key_length);"
             "INSERT INTO file_spec VALUES(96,0,12);"
             "CREATE TABLE records(key BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) "
             "WITHOUT ROWID;");
       },
       kEngineNotRecordFile},
      {"records with a generated column",
       [](const fs::path& path, RecordEngineTest&) {
         // The value would be a billion zero bytes made at each read. table_xinfo marks the column
         // as generated, so the file is refused before the value is ever asked for.
         Sql(path,
             "CREATE TABLE file_spec(record_length, key_offset, key_length);"
             "INSERT INTO file_spec VALUES(96,0,12);"
             "CREATE TABLE records(key BLOB PRIMARY KEY NOT NULL, "
             "record BLOB AS (zeroblob(1000000000))) WITHOUT ROWID;");
       },
       kEngineNotRecordFile},
      {"text keys",
       [](const fs::path& path, RecordEngineTest&) {
         // Without a CAST the key literal is stored as TEXT, while the record beside it is a
         // proper BLOB, so the key's type is all that is wrong.
         Sql(path, std::string(kRecordFileSchema) +
                       "INSERT INTO file_spec VALUES(96,0,12);"
                       "INSERT INTO records VALUES('IBM   930326', "
                       "CAST('IBM   930326' || printf('%84s', '') AS BLOB));");
       },
       kEngineNotRecordFile},
      {"write-ahead-log mode",
       [good_schema](const fs::path& path, RecordEngineTest&) {
         // The mode is kept in the file header and outlasts the connection that set it, which is
         // how ReadHeader finds it. Opening such a file through SQLite could make -wal and -shm
         // files beside it, and the listing would show them.
         Sql(path, "PRAGMA journal_mode=WAL;" + good_schema);
       },
       kEngineNotRecordFile},
      {"hot journal",
       [](const fs::path& path, RecordEngineTest& test) {
         // The rename comes before the writer starts, because SQLite finds a journal by the
         // database's name with -journal added; moving the file afterwards would part the two.
         fs::rename(test.MakeFile("whole", ManyRecords(400)), path);
         // More changed pages than the cache holds, so the writer spills to the file.
         DieInChild(path, [](sqlite3* db) {
           // 2000 rows of 500 random bytes are about a megabyte against a cache of one page, so
           // changed pages reach the file before any commit. Only the journal can then undo them,
           // and a read-only connection may not roll it back.
           if (sqlite3_exec(db,
                            "PRAGMA cache_size=1; BEGIN; CREATE TABLE filler(x);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 2000) INSERT INTO filler SELECT randomblob(500) FROM n;",
                            nullptr, nullptr, nullptr) != SQLITE_OK) {
             // The parent sees this code in DieInChild and fails there, instead of going on with a
             // file that was never half written.
             _exit(5);
           }
         });
         // Without a journal left behind the file would not need recovery, and the case would not
         // show what it is for.
         ASSERT_TRUE(fs::exists(path.string() + "-journal"));
       },
       kEngineNeedsRecovery},
  };
  int number = 0;
  for (const DamageCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A name ends at its first blank, so the folders are numbered.
    const fs::path case_folder = folder_ / ("case" + std::to_string(++number));
    fs::create_directory(case_folder);
    const fs::path path = case_folder / "#_930329.OPT";
    c.make(path, *this);
    // The missing-folder case has deleted the folder, and listing a folder that does not exist
    // would throw.
    const bool folder_exists = fs::exists(case_folder);
    const std::set<std::string> before =
        folder_exists ? FolderListing(case_folder) : std::set<std::string>();
    std::array<uint8_t, kPositionBlockLength> position{};
    EXPECT_EQ(Open(path, position.data()), c.status);
    EXPECT_EQ(folder_exists ? FolderListing(case_folder) : std::set<std::string>(), before);
    EXPECT_EQ(fs::exists(case_folder), folder_exists);
    std::string found_key, record;
    EXPECT_EQ(Find(position.data(), "IBM   999999", &found_key, &record), kEngineFileNotOpen);
    // A failed open must leave its handle free; otherwise 16 bad files would use up the table.
    EXPECT_EQ(engine_.OpenFiles(), 0);
  }
}

TEST_F(RecordEngineTest, DamagedRecordsGiveAStatusNotAWrongRecord) {
  const fs::path path = MakeFile("issue.opt", {Record("IBM   ", "930326")});
  // The three bad rows go in after MakeFile, each wrong in one way. The last has a record of the
  // right length, 8 + 88 = 96 bytes, so only its 8-byte key is at fault. Open accepts the file, as
  // it checks the type of the smallest key and reads no record.
  Sql(path,
      "INSERT INTO records VALUES(CAST('AAA   930326' AS BLOB), CAST('short' AS BLOB));"
      "INSERT INTO records VALUES(CAST('BBB   930326' AS BLOB), "
      "CAST('XXX   930326' || printf('%84s', '') AS BLOB));"
      "INSERT INTO records VALUES(CAST('CCC   93' AS BLOB), "
      "CAST('CCC   93' || printf('%88s', '') AS BLOB));");
  ASSERT_EQ(Open(path, position_.data()), 0);
  struct Case {
    const char* key;
    int16_t status;
  };
  // The good key comes last to show that a damaged record spoils only its own look-up: the same
  // open file and the same prepared statement go on working.
  const Case kCases[] = {
      {"AAA   999999", kEngineDamagedRecord},  // 5 bytes long
      {"BBB   999999", kEngineDamagedRecord},  // its key is not its first 12 bytes
      {"CCC   999999", kEngineDamagedRecord},  // a key of 8 bytes
      {"IBM   999999", 0},                     // the good record is still found
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    data_length_ = 96;
    std::string found_key, record;
    EXPECT_EQ(Find(position_.data(), c.key, &found_key, &record), c.status);
    if (c.status != 0) {
      // The wanted key must still be in the buffer, not the damaged row's key.
      EXPECT_EQ(found_key, c.key);
      EXPECT_EQ(record, std::string(96, '\0'));
    }
  }
}

TEST_F(RecordEngineTest, AWriterHoldingTheFileGivesFileLocked) {
  const fs::path path = MakeFile("issue.opt", {Record("IBM   ", "930326")});
  // Two pipes keep the processes in step. The child reports on one when it holds the lock, and
  // waits on the other until the parent has tried its Open; without them the Open could come
  // before the lock or after its release.
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    char go = 0;
    // BEGIN EXCLUSIVE takes the lock at once, without a write, and in rollback-journal mode it
    // keeps readers out as well.
    const bool locked = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    const char answer = locked ? 'L' : 'F';
    if (write(to_parent[1], &answer, 1) != 1) _exit(3);
    // Blocks here with the lock held until the parent has had its answer.
    if (read(to_child[0], &go, 1) != 1) _exit(4);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(to_parent[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'L');
  // Takes about a second: SQLite retries for the engine's busy timeout of 1000 ms before it gives
  // up.
  EXPECT_EQ(Open(path, position_.data()), kEngineFileLocked);
  EXPECT_EQ(engine_.OpenFiles(), 0);
  // Lets the child roll back and exit. Waiting for that exit makes sure that the lock is gone
  // before the second Open.
  ASSERT_EQ(write(to_child[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) close(fd);
  EXPECT_EQ(Open(path, position_.data()), 0);  // free again once the writer is gone
  EXPECT_EQ(FolderListing(folder_), std::set<std::string>{"issue.opt"});
}

TEST_F(RecordEngineTest, AFileMadeWithTheSqliteShellOpensAndWorks) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  // The second line ends in CR LF on purpose. The import splits at LF only, so that line arrives
  // with 97 bytes, and the rtrim in the script has to take off the CR to bring it back to 96.
  WriteBytes(folder_ / "issue.txt", Record("ABC   ", "930319", '1') + "\n" +
                                        Record("ABC   ", "930326", '2') + "\r\n" +
                                        Record("IBM   ", "930326", '3') + "\n");
  // The lines go through a temporary table, which never reaches the file. With a tab as the column
  // separator, a line without tabs is imported whole into the one column, blanks included. substr
  // counts from 1, so it takes the 12 key characters.
  const std::string script = std::string(kRecordFileSchema) +
                             "INSERT INTO file_spec VALUES(96, 0, 12);\n"
                             "CREATE TEMP TABLE lines(line TEXT);\n"
                             ".separator \"\\t\" \"\\n\"\n"
                             ".import issue.txt lines\n"
                             "INSERT INTO records SELECT CAST(substr(line, 1, 12) AS BLOB),\n"
                             "  CAST(rtrim(line, char(13)) AS BLOB) FROM lines;\n";
  WriteBytes(folder_ / "make.sql", script);
  // The file name is quoted because a # at the start of a word begins a comment in the shell.
  const std::string command = "cd '" + folder_.string() + "' && sqlite3 '#_930329.OPT' < make.sql";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_EQ(Open(folder_ / "#_930329.OPT", position_.data()), 0);
  std::string found_key, record;
  EXPECT_EQ(Find(position_.data(), "ABC   999999", &found_key, &record), 0);
  EXPECT_EQ(record, Record("ABC   ", "930326", '2'));
  EXPECT_EQ(Find(position_.data(), "HPQ   999999", &found_key, &record), 0);
  EXPECT_EQ(found_key, "ABC   930326");
  EXPECT_EQ(Find(position_.data(), "IBM   999999", &found_key, &record), 0);
  EXPECT_EQ(record, Record("IBM   ", "930326", '3'));
}

// Goes through the ways in which a block can fail to name an open file: never written, random
// bytes, null, closed, a copy from before the close, and a block of another engine.
TEST_F(RecordEngineTest, PositionBlocksThatDesignateNoOpenFileGiveFileNotOpen) {
  const fs::path path = MakeFile("issue.opt", {Record("IBM   ", "930326")});
  std::string found_key, record;
  std::array<uint8_t, kPositionBlockLength> zeroed{};
  std::array<uint8_t, kPositionBlockLength> garbage;
  // The first byte comes to 11, which is not the R that starts the tag, so this block is refused
  // by the tag comparison alone.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  EXPECT_EQ(Find(zeroed.data(), "IBM   999999", &found_key, &record), kEngineFileNotOpen);
  EXPECT_EQ(Find(garbage.data(), "IBM   999999", &found_key, &record), kEngineFileNotOpen);
  EXPECT_EQ(Call(1, garbage.data(), scratch_.data(), nullptr, 0), kEngineFileNotOpen);
  EXPECT_EQ(Find(nullptr, "IBM   999999", &found_key, &record), kEngineFileNotOpen);

  ASSERT_EQ(Open(path, position_.data()), 0);
  // The refused second Open leaves the block untouched, which is why the Close below still
  // succeeds.
  EXPECT_EQ(Open(path, position_.data()), kEnginePositionInUse);
  const auto stale = position_;  // a copy kept past the Close
  EXPECT_EQ(Call(1, position_.data(), scratch_.data(), nullptr, 0), 0);
  EXPECT_EQ(Call(1, position_.data(), scratch_.data(), nullptr, 0), kEngineFileNotOpen);
  EXPECT_EQ(Find(position_.data(), "IBM   999999", &found_key, &record), kEngineFileNotOpen);

  std::array<uint8_t, kPositionBlockLength> again{};
  ASSERT_EQ(Open(path, again.data()), 0);  // takes the same handle again
  auto copy = stale;
  // The stale copy still has the right tag, engine and index, and the handle it names is open
  // again. Only the generation differs: 1 in the copy, 2 in the handle since the Close.
  EXPECT_EQ(Find(copy.data(), "IBM   999999", &found_key, &record), kEngineFileNotOpen);
  EXPECT_EQ(Find(again.data(), "IBM   999999", &found_key, &record), 0);

  // The second engine gets a vector of its own, so that it does not take the fixture's place as
  // port. It is called directly, and refuses the block because the address stored there is the
  // first engine's.
  RecordVector other_vector;
  RecordEngine other(other_vector);
  RecordParameterBlock block;
  block.operation = 1;
  block.position_block = again.data();
  other.Call(block);
  EXPECT_EQ(block.status, kEngineFileNotOpen);  // another engine's block
}

TEST_F(RecordEngineTest, OperationsBeyondTheFourAreInvalid) {
  // Mostly the neighbours of valid codes (2 after 1, 12 after 11, 24 and 26 around 25), and the
  // largest 16-bit value. The position block is all zero, but the operation code is judged first,
  // so the answer is not "file not open".
  for (uint16_t operation : std::initializer_list<uint16_t>{2, 5, 12, 24, 26, 0xFFFF}) {
    EXPECT_EQ(Call(operation, position_.data(), scratch_.data(), nullptr, 0),
              kEngineInvalidOperation);
  }
}

TEST_F(RecordEngineTest, HandlesRunOutAtTheLimit) {
  const fs::path path = MakeFile("issue.opt", {Record("IBM   ", "930326")});
  // One block more than there are handles. All of them open the same path, which works because
  // each handle has its own connection and read locks are shared.
  std::vector<std::array<uint8_t, kPositionBlockLength>> positions(RecordEngine::kMaxOpenFiles + 1);
  for (int i = 0; i < RecordEngine::kMaxOpenFiles; ++i) {
    ASSERT_EQ(Open(path, positions[static_cast<size_t>(i)].data()), 0);
  }
  EXPECT_EQ(Open(path, positions.back().data()), kEngineTooManyFiles);
  // Closing any one file is enough: the Open that was just refused then takes the handle set free
  // in the middle of the table.
  EXPECT_EQ(Call(1, positions[3].data(), scratch_.data(), nullptr, 0), 0);
  EXPECT_EQ(Open(path, positions.back().data()), 0);
}

TEST_F(RecordEngineTest, StopClosesEveryFileAndLeavesTheVector) {
  const fs::path path = MakeFile("issue.opt", {Record("IBM   ", "930326")});
  ASSERT_EQ(Open(path, position_.data()), 0);
  std::array<uint8_t, 12> name{};
  data_length_ = 96;
  // The file opened above is deliberately not closed first. The position block and name are passed
  // only to fill the parameters; Stop looks at neither.
  EXPECT_EQ(Call(25, position_.data(), scratch_.data(), name.data(), 12), 0);
  EXPECT_EQ(data_length_, 96);
  EXPECT_EQ(vector_.Port(), nullptr);  // every later RecordManagerCall answers 20
  EXPECT_FALSE(engine_.Resident());
  EXPECT_EQ(engine_.OpenFiles(), 0);
}

// A file cut short or damaged under an open engine (another program copying a smaller issue
// over it in place, a full disk, a careless script): every look-up answers its own record or a
// status (I/O error or damaged record), never another record and never a signal; the file
// closes as ever. Opened first, so only the pages the open read are cached.
TEST_F(RecordEngineTest, AFileCutShortOrDamagedUnderItGivesStatusesNotASignal) {
  std::vector<std::string> records;
  // 20000 records of 96 bytes are close to two megabytes, far more pages than the open reads, so
  // most look-ups must go to the changed file. The tickers run from T00000 to T19999, six
  // characters plus the NUL in the array of 7.
  for (int i = 0; i < 20000; ++i) {
    char ticker[7];
    std::snprintf(ticker, sizeof ticker, "T%05d", i);
    records.push_back(Record(ticker, "930326", static_cast<char>('0' + i % 10)));
  }
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
  };
  const Case kCases[] = {
      {"cut to half", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
      {"cut to a tenth", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 10); }},
      {"cut to nothing", [](const fs::path& p) { fs::resize_file(p, 0); }},
      {"its second half zeroed",
       [](const fs::path& p) {
         const auto size = fs::file_size(p);
         // Opening with both in and out keeps the contents; out alone would empty the file. Like
         // the resizes, this changes the very file that the engine holds open instead of putting a
         // new one in its place.
         std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(static_cast<std::streamoff>(size / 2));
         file << std::string(size - size / 2, '\0');
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The distance of c from the start of the array is its index, so the files are case0.opt to
    // case3.opt and no case meets the damage of the one before.
    const fs::path path = MakeFile("case" + std::to_string(&c - kCases) + ".opt", records);
    ASSERT_EQ(Open(path, position_.data()), 0);
    c.change(path);
    int failed = 0;
    // Steps of 97 give 207 look-ups spread from the first record to the region near the last, so
    // they touch pages on both sides of each cut.
    for (size_t i = 0; i < records.size(); i += 97) {
      // Each ticker has a single date, so the greatest key at or below this one is record i
      // itself, and any other record returned would be wrong.
      const std::string key = records[i].substr(0, 6) + "999999";
      SCOPED_TRACE(key);
      data_length_ = 96;
      std::string found_key, record;
      const int16_t status = Find(position_.data(), key, &found_key, &record);
      if (status == 0) {
        EXPECT_EQ(record, records[i]);
      } else {
        // "No record" is not accepted either: every wanted key was in the file when it was opened,
        // so that answer would hide the damage.
        EXPECT_TRUE(status == kEngineIoError || status == kEngineDamagedRecord) << status;
        EXPECT_EQ(record, std::string(96, '\0'));
        ++failed;
      }
    }
    EXPECT_GT(failed, 0);  // the change did reach pages that the look-ups needed
    std::array<uint8_t, 12> name{};
    // The Close must work after failed reads as well. It also frees position_ for the next case,
    // whose Open would otherwise answer that the position block is in use.
    EXPECT_EQ(Call(1, position_.data(), scratch_.data(), name.data(), 12), 0);
  }
}

// The statuses are written as plain numbers, not as the kEngine constants, because callers see the
// numbers: a constant changed by mistake fails here instead of changing both sides of the
// comparison.
TEST(EngineStatus, EveryFileResultHasItsStatus) {
  const std::pair<RecordFileResult, int16_t> kCases[] = {
      {RecordFileResult::kOk, 0},
      {RecordFileResult::kNotFound, 12},
      {RecordFileResult::kNotRecordFile, 30},
      {RecordFileResult::kNeedsRecovery, 46},
      {RecordFileResult::kLocked, 85},
      {RecordFileResult::kIoError, 2},
      {RecordFileResult::kNoRecord, 4},
      {RecordFileResult::kBadRecord, 31},
  };
  for (const auto& [result, status] : kCases) EXPECT_EQ(EngineStatus(result), status);
}

}  // namespace
}  // namespace velt
