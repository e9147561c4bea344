#include "batch/batch_worker.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/shell.h"
#include "settings/number_text.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>

#include "history/history_file.h"
#include "image/image_rows.h"
#include "pipeline/output_name.h"
#include "platform/text.h"
#include "support/image_budget.h"
#include "support/jpeg_fixtures.h"
#include "support/test_clock.h"

namespace korvane {
namespace {

using testing::ScratchFolder;
using testing::Slashed;
using testing::Units;

// Records every call, in order; `onIndex` lets a test act while an entry runs.
class RecordingHost : public BatchHost {
 public:
  explicit RecordingHost(std::u16string appFolder) : appFolder_(std::move(appFolder)) {}

  std::u16string AppFolder() override { return appFolder_; }
  void ShowSummary(const std::u16string& t) override { Log(u"summary " + t); }
  void ShowIndex(const std::u16string& t) override {
    Log(u"index " + t);
    if (onIndex) onIndex(t);
  }
  void ShowTotal(const std::u16string& t) override { Log(u"total " + t); }
  void ShowFileName(const std::u16string& t) override { Log(u"name " + t); }
  void ShowError(const std::u16string& t) override { Log(u"error " + t); }
  void EntryDone(const EntryResult& e) override {
    Log(u"done " + DecimalText(e.index + 1ll));
    if (onEntryDone) onEntryDone(e);
  }
  // Kept apart from the events: "listed/total" after each entry's block.
  void ShowProgress(std::uint32_t done, std::uint32_t total) override {
    std::lock_guard<std::mutex> lock(mutex_);
    progress_ += DecimalText(done) + u"/" + DecimalText(total) + u" ";
  }
  void OpenFolder(const std::u16string& f) override { Log(u"open " + f); }
  void Beep() override { Log(u"beep"); }
  void Finished() override { Log(u"finished"); }

  std::vector<std::u16string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::u16string Progress() {
    std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
  }
  std::function<void(const std::u16string&)> onIndex;
  std::function<void(const EntryResult&)> onEntryDone;

 private:
  void Log(std::u16string e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(e));
  }
  std::u16string appFolder_;
  std::mutex mutex_;
  std::vector<std::u16string> events_;
  std::u16string progress_;
};

class BatchWorkerTest : public ::testing::Test {
 protected:
  std::u16string Jpeg(const std::u16string& name, const ScratchFolder& where) const {
    testing::FixtureOptions o;
    o.width = 64;
    o.height = 48;
    EXPECT_TRUE(testing::WriteBytes(where.File(name), testing::MakeJpeg(o)));
    return where.File(name);
  }
  DropList List(const std::vector<std::u16string>& paths) const {
    return DropList::FromShellDrop(platform::MakeShellDrop(paths));
  }
  std::u16string OutFolder() const { return program.path() + u"\\2011_03_05_1432_07"; }
  std::vector<std::uint8_t> Report() const { return testing::ReadBytes(Slashed(OutFolder() + u"\\出力結果.txt")); }
  std::u16string History() const { return Units(testing::ReadBytes(Slashed(HistoryFilePath(program.path())))); }

  // Runs one batch on its own thread and waits for it.
  BatchOutcome RunBatch(DropList list, RecordingHost& host, const OutputSettings& s, std::uint32_t jobs = 1) {
    BatchWorker worker(std::move(list), s, host, jobs);
    EXPECT_TRUE(worker.Start());
    worker.Wait();
    EXPECT_TRUE(worker.Done());
    return worker.Outcome();
  }

  testing::ScopedTestClock clock;
  ScratchFolder program;
  ScratchFolder sources;
  OutputSettings settings;
};

TEST_F(BatchWorkerTest, ThreeJpegsGiveTheReportByteForByte) {
  const std::vector<std::u16string> files = {Jpeg(u"a.jpg", sources), Jpeg(u"写真 b.JPG", sources),
                                             Jpeg(u"c.jpeg", sources)};
  RecordingHost host(program.path());
  const BatchOutcome out = RunBatch(List(files), host, settings);
  EXPECT_TRUE(out.started);
  EXPECT_EQ(out.successCount, 3);
  EXPECT_FALSE(out.aborted);

  const std::u16string folder = sources.path() + u"/";
  const std::u16string expected =
      u"     処理時刻:2011/03/05 14:32:07\r\n"
      u"   元画像場所:" + folder + u"\r\n"
      u"   ファイル数:3\r\n"
      u"         設定:縮小率=1/2, カラー=オリジナル, FF0000, コントラスト=オリジナル, ぼかし=なし, "
      u"回転・反転=なし, クオリティ=100\r\n"
      u"         ふち:なし, -, -\r\n"
      u"\r\n"
      u"a.jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\n"
      u"写真 b.JPG\r\n\t64 x 48 -> 32 x 24\r\n\r\n"
      u"c.jpeg\r\n\t64 x 48 -> 32 x 24\r\n\r\n";
  std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
  for (char16_t c : expected) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  EXPECT_EQ(Report(), bytes);
  EXPECT_TRUE(testing::FileExists(Slashed(OutFolder() + u"\\写真 b.JPG")));

  const std::vector<std::u16string> events = host.Events();
  const std::vector<std::u16string> want = {
      u"summary 1/2\n100\nオリジナル\nオリジナル\nなし\nなし\nなし\nなし",
      u"index 0", u"total /3", u"index 1", u"name a.jpg", u"done 1", u"index 2", u"name 写真 b.JPG",
      u"done 2", u"index 3", u"name c.jpeg", u"done 3", u"open " + OutFolder(), u"beep", u"finished"};
  EXPECT_EQ(events, want);
  EXPECT_EQ(host.Progress(), u"0/3 1/3 2/3 3/3 ");
  const std::u16string entryTop = u"\xFEFF" u"2011/03/05 14:32:07\r\n" + folder + u"\r\n画像数 3/3\r\n";
  EXPECT_EQ(History().substr(0, entryTop.size()), entryTop);
}

TEST_F(BatchWorkerTest, FoldersAreListedAndFailuresDoNotStopTheBatch) {
  const std::u16string sub = sources.MakeSubfolder(u"dir.jpg");
  ScratchFolder other;
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"notes.txt"), {'x'}));
  const std::vector<std::u16string> files = {sub, sources.File(u"notes.txt"),
                                             sources.File(u"missing.jpg"), Jpeg(u"x.jpg", other)};
  RecordingHost host(program.path());
  settings.scale = 3;
  settings.vignetteOn = 1;
  settings.vignetteRgb = 0x00FF00;
  settings.vignetteShape = kShapeOuterEllipse;
  // The batch keeps the options it was given: a change to the caller's
  // record while it runs reaches neither the header nor the conversions.
  host.onIndex = [&](const std::u16string& index) {
    if (index == u"1") settings = OutputSettings{};
  };
  const BatchOutcome out = RunBatch(List(files), host, settings);
  EXPECT_EQ(host.Events().front().substr(0, 12), u"summary 1/8\n");
  EXPECT_EQ(out.successCount, 1);
  EXPECT_EQ(out.folderCount, 1u);

  const std::u16string report = Units(Report());
  // The source folder is that of the first entry, the folder itself.
  EXPECT_NE(report.find(u"   元画像場所:" + sources.path() + u"/\r\n   ファイル数:4\r\n"),
            std::u16string::npos);
  EXPECT_NE(report.find(u"         ふち:00FF00, まる（外側）, 標準\r\n\r\ndir.jpg\r\n\tFOLDER\r\n\r\n"
                        u"notes.txt\r\n\tUNSUPPORTED FILE\r\n\r\n"
                        u"missing.jpg\r\n\tFailed to open source file \"missing.jpg\". (ProcessImage())\r\n\r\n"
                        u"x.jpg\r\n\t64 x 48 -> 8 x 6\r\n\r\n"),
            std::u16string::npos);
  EXPECT_EQ(report.back(), u'\n');
  EXPECT_NE(History().find(u"画像数 1/4\r\n縮小率=1/8,"), std::u16string::npos);
}

TEST_F(BatchWorkerTest, ZeroEntriesStillMakeTheFolderAnEmptyReportAndAnEntry) {
  RecordingHost host(program.path());
  const BatchOutcome out = RunBatch(DropList::FromArgumentText(u" \t "), host, settings);
  EXPECT_TRUE(out.started);
  EXPECT_FALSE(out.sourceFolderText.has_value());
  EXPECT_TRUE(testing::FileExists(Slashed(OutFolder() + u"\\出力結果.txt")));
  EXPECT_TRUE(Report().empty());  // not even the byte-order mark
  // An empty source line: the entry is a batch's, not a Save Options one.
  const std::u16string entryTop = u"\xFEFF" u"2011/03/05 14:32:07\r\n\r\n画像数 0/0\r\n縮小率";
  EXPECT_EQ(History().substr(0, entryTop.size()), entryTop);
  // Nothing to convert: the folder is not opened.
  const std::vector<std::u16string> events = host.Events();
  const std::vector<std::u16string> tail = {u"beep", u"finished"};
  EXPECT_EQ(std::vector<std::u16string>(events.end() - 2, events.end()), tail);
  EXPECT_EQ(events[events.size() - 3], u"total /0");
}

// A dropped folder gives its photos and those of its subfolders, in the
// same folders below the batch's: names clash only within one folder, other
// files add no line, a link back up is not followed, and a folder without a
// photo keeps its FOLDER line.
TEST_F(BatchWorkerTest, DroppedFoldersConvertTheirPhotosIntoTheSameStructure) {
  const std::u16string trip = sources.MakeSubfolder(u"旅行2024");
  sources.MakeSubfolder(u"旅行2024/day1");
  sources.MakeSubfolder(u"旅行2024/day2");  // empty: no line, no output folder
  const std::u16string empty = sources.MakeSubfolder(u"empty");
  sources.MakeSubfolder(u"empty/sub");
  for (const char16_t* name : {u"旅行2024/IMG_0001.jpg", u"旅行2024/day1/IMG_0001.jpg", u"旅行2024/day1/B.jpg",
                               u"旅行2024/day1/a.JPG"})
    Jpeg(name, sources);
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"旅行2024/IMG_0001.xmp"), {'x'}));
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"empty/sub/notes.txt"), {'x'}));
  bool linked = true;
  try {
    std::filesystem::create_directory_symlink(std::filesystem::path(Slashed(trip)),
                                              std::filesystem::path(Slashed(trip + u"/day1/loop")));
  } catch (const std::filesystem::filesystem_error&) {
    linked = false;  // a system without links: the rest still holds
  }
  RecordingHost host(program.path());
  const BatchOutcome out = RunBatch(List({trip, empty}), host, settings, 2);
  EXPECT_EQ(out.count, 5u);
  EXPECT_EQ(out.successCount, 4);
  EXPECT_EQ(out.folderCount, 1u);

  const std::u16string report = Units(Report());
  EXPECT_NE(report.find(u"   元画像場所:" + sources.path() + u"/\r\n   ファイル数:5\r\n"), std::u16string::npos);
  EXPECT_NE(report.find(u"\r\n\r\n旅行2024\\IMG_0001.jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\n"
                        u"旅行2024\\day1\\a.JPG\r\n\t64 x 48 -> 32 x 24\r\n\r\n"
                        u"旅行2024\\day1\\B.jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\n"
                        u"旅行2024\\day1\\IMG_0001.jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\n"
                        u"empty\r\n\tFOLDER\r\n\r\n"),
            std::u16string::npos)
      << Utf16ToUtf8(report);
  EXPECT_EQ(report.find(u"(saved as"), std::u16string::npos);
  for (const char16_t* name : {u"/旅行2024/IMG_0001.jpg", u"/旅行2024/day1/IMG_0001.jpg", u"/旅行2024/day1/B.jpg",
                               u"/旅行2024/day1/a.JPG"})
    EXPECT_TRUE(testing::FileExists(Slashed(OutFolder()) + name)) << Utf16ToUtf8(name);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Slashed(OutFolder() + u"/旅行2024/day2"))));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Slashed(OutFolder() + u"/empty"))));
  EXPECT_NE(History().find(u"画像数 4/5\r\n"), std::u16string::npos);
  const std::vector<std::u16string> events = host.Events();
  EXPECT_EQ(events[events.size() - 3], u"open " + OutFolder());
  EXPECT_EQ(events[2], u"total /2");  // the drop, then the files found in it
  EXPECT_EQ(events[3], u"total /5");
  if (!linked) GTEST_SKIP() << "no link could be made: the cycle is untried";
}

// A dropped folder and a file with nothing a converter takes: listed, and
// the folder is not opened.
TEST_F(BatchWorkerTest, ABatchWithNothingToConvertOpensNoFolder) {
  const std::u16string raw = sources.MakeSubfolder(u"raw");
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"raw/IMG_0001.CR2"), {'x'}));
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"notes.txt"), {'x'}));
  RecordingHost host(program.path());
  const BatchOutcome out = RunBatch(List({raw, sources.File(u"notes.txt")}), host, settings);
  EXPECT_EQ(out.count, 2u);
  EXPECT_NE(Units(Report()).find(u"raw\r\n\tFOLDER\r\n\r\nnotes.txt\r\n\tUNSUPPORTED FILE\r\n"),
            std::u16string::npos);
  for (const std::u16string& e : host.Events()) EXPECT_NE(e.substr(0, 5), u"open ");
}

TEST_F(BatchWorkerTest, CancelIsHonouredAfterTheEntryUnderWayExceptTheLast) {
  std::vector<std::u16string> files;
  for (const char16_t* n : {u"1.jpg", u"2.jpg", u"3.jpg", u"4.jpg", u"5.jpg"}) files.push_back(Jpeg(n, sources));
  const std::u16string cancelLine = u"---------- 処理が中断されました -----------\r\n";
  struct Case {
    const char16_t* cancelAt;
    int entries;
    bool aborted;
  };
  for (const Case& c : {Case{u"2", 2, true}, Case{u"5", 5, false}}) {
    ScratchFolder folder;
    RecordingHost host(folder.path());
    BatchWorker worker(List(files), settings, host);
    host.onIndex = [&](const std::u16string& index) {
      if (index == c.cancelAt) worker.RequestCancel();
    };
    ASSERT_TRUE(worker.Start());
    worker.Wait();
    const BatchOutcome& out = worker.Outcome();
    EXPECT_EQ(out.aborted, c.aborted);
    EXPECT_EQ(out.successCount, c.entries);
    EXPECT_FALSE(!c.aborted && worker.CancelRequested());  // dropped during the last entry

    const std::u16string report =
        Units(testing::ReadBytes(Slashed(folder.path() + u"\\2011_03_05_1432_07\\出力結果.txt")));
    const std::u16string lastBlock = DecimalText(c.entries) + u".jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\n";
    const std::u16string tail = lastBlock + (c.aborted ? cancelLine : u"");
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    const std::u16string history = Units(testing::ReadBytes(Slashed(HistoryFilePath(folder.path()))));
    EXPECT_NE(history.find(u"画像数 " + DecimalText(c.entries) + u"/5\r\n"), std::u16string::npos);
    EXPECT_EQ(history.find(cancelLine) != std::u16string::npos, c.aborted);
    EXPECT_EQ(host.Events().back(), u"finished");
  }
}

// A clock that stands at :07 until told to move on, and then gives :08 to
// every later reading.
std::atomic<int> readingsAt07{-1};
platform::LocalTime ClockThatMovesOn() {
  int left = readingsAt07.load();
  while (left > 0 && !readingsAt07.compare_exchange_weak(left, left - 1)) {
  }
  return {2011, 3, 5, 14, 32, left != 0 ? 7 : 8};
}

// A batch in the same second as the one before (a second drop right after a
// one-file batch, a script's loop) waits for the next second and takes its
// time throughout: folder, report header, history entry.
TEST_F(BatchWorkerTest, ASecondBatchInTheSameSecondTakesTheNextSecond) {
  readingsAt07 = -1;
  const testing::ScopedClock movingOn(ClockThatMovesOn);
  const std::vector<std::u16string> files = {Jpeg(u"a.jpg", sources)};
  RecordingHost first(program.path());
  ASSERT_TRUE(RunBatch(List(files), first, settings).started);

  readingsAt07 = 1;  // the second batch's first reading still shows :07
  RecordingHost second(program.path());
  const BatchOutcome out = RunBatch(List(files), second, settings);
  ASSERT_TRUE(out.started) << Utf16ToUtf8(out.failure) << Utf16ToUtf8(out.dstFolder);
  EXPECT_EQ(out.dstFolder, program.path() + u"\\2011_03_05_1432_08");
  EXPECT_EQ(out.successCount, 1);
  const std::u16string report =
      Units(testing::ReadBytes(Slashed(program.path() + u"\\2011_03_05_1432_08\\出力結果.txt")));
  EXPECT_EQ(report.rfind(u"\xFEFF     処理時刻:2011/03/05 14:32:08\r\n", 0), 0u);
  EXPECT_EQ(History().rfind(u"\xFEFF" u"2011/03/05 14:32:08\r\n", 0), 0u);
  for (const std::u16string& e : second.Events()) EXPECT_EQ(e.rfind(u"error", 0), std::u16string::npos) << Utf16ToUtf8(e);
}

// Sources of one name from different folders: the later output takes the
// next free name the Windows way, and its line says so.
TEST_F(BatchWorkerTest, SameNamesFromDifferentFoldersAreAllKept) {
  ScratchFolder two, three;
  const std::vector<std::u16string> files = {Jpeg(u"p.jpg", sources), Jpeg(u"P.JPG", two),
                                             Jpeg(u"p.jpg", three), Jpeg(u"p (2).jpg", sources)};
  RecordingHost host(program.path());
  const BatchOutcome out = RunBatch(List(files), host, settings);
  EXPECT_EQ(out.successCount, 4);
  std::set<std::u16string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(Slashed(OutFolder()))))
    names.insert(e.path().filename().u16string());
  EXPECT_EQ(names, (std::set<std::u16string>{u"p.jpg", u"P (2).JPG", u"p (3).jpg", u"p (2) (2).jpg",
                                             u"出力結果.txt"}));
  EXPECT_NE(Units(Report()).find(u"p.jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\n"
                                 u"P.JPG\r\n\t64 x 48 -> 32 x 24 (saved as \"P (2).JPG\")\r\n\r\n"
                                 u"p.jpg\r\n\t64 x 48 -> 32 x 24 (saved as \"p (3).jpg\")\r\n\r\n"
                                 u"p (2).jpg\r\n\t64 x 48 -> 32 x 24 (saved as \"p (2) (2).jpg\")\r\n\r\n"),
            std::u16string::npos);
}

// Each copy of a source gives its own output with the same bytes, at any job
// count: the same path three times, and names that are one name to Windows
// from two folders; on Windows a viewer holds the source open meanwhile.
TEST_F(BatchWorkerTest, EveryCopyGetsItsOwnOutputAtAnyJobCount) {
  ScratchFolder other;
  const std::u16string same = Jpeg(u"same.jpg", sources);
  struct Case {
    std::vector<std::u16string> files;
    std::set<std::u16string> outputs;
  };
  std::vector<Case> cases = {{{same, same, same}, {u"same.jpg", u"same (2).jpg", u"same (3).jpg"}}};
  const std::pair<const char16_t*, const char16_t*> names[] = {
      {u"Łódź.jpg", u"łódź.jpg"}, {u"Ёлка.jpg", u"ёлка.jpg"}, {u"Šumava.jpg", u"šumava.jpg"},
      {u"Άλφα.jpg", u"άλφα.jpg"}, {u"Photo.jpg", u"PHOTO.jpg"}};
  for (const auto& [first, second] : names)
    cases.push_back({{Jpeg(first, sources), Jpeg(second, other)}, {first, NumberedName(second, 2)}});
#ifdef _WIN32
  const std::wstring held(same.begin(), same.end());
  const HANDLE viewer = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
#endif
  for (std::uint32_t jobs : {1u, 4u})
    for (const Case& c : cases) {
      ScratchFolder folder;
      RecordingHost host(folder.path());
      const BatchOutcome out = RunBatch(List(c.files), host, settings, jobs);
      const std::string context = Utf16ToUtf8(c.files[0]) + " jobs " + std::to_string(jobs);
      EXPECT_EQ(out.successCount, static_cast<int>(c.files.size())) << context;
      std::set<std::u16string> outputs;
      for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(Slashed(out.dstFolder))))
        if (e.path().filename().u16string() != u"出力結果.txt") outputs.insert(e.path().filename().u16string());
      EXPECT_EQ(outputs, c.outputs) << context;
      const std::vector<std::uint8_t> bytes = testing::ReadBytes(Slashed(out.dstFolder + u"/" + *outputs.begin()));
      EXPECT_FALSE(bytes.empty()) << context;
      for (const std::u16string& name : outputs)
        EXPECT_EQ(testing::ReadBytes(Slashed(out.dstFolder + u"/" + name)), bytes) << context;
    }
#ifdef _WIN32
  CloseHandle(viewer);
#endif
}

TEST(OutputNameTest, NumberedNamesAsWindowsMakesThem) {
  struct Case {
    std::u16string name;
    unsigned n;
    std::u16string numbered;
  };
  const Case cases[] = {
      {u"a.jpg", 2, u"a (2).jpg"},
      {u"写真.b.JPEG", 10, u"写真.b (10).JPEG"},
      {u"jpeg", 3, u"jpeg (3)"},
      {std::u16string(251, u'x') + u".jpg", 2, std::u16string(247, u'x') + u" (2).jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberedName(c.name, c.n), c.numbered);
}

// Every output is a JPEG: other formats' names ask for their stem and ".jpg",
// then take their turn under the same numbering and case rules.
TEST(OutputNameTest, OtherFormatsAskForTheirStemWithJpg) {
  struct Case { std::u16string name, asked; };
  const Case cases[] = {
      {u"IMG_0001.HEIC", u"IMG_0001.jpg"}, {u"a.png", u"a.jpg"},        {u"x.y.webp", u"x.y.jpg"},
      {u"写真.avif", u"写真.jpg"},         {u"b.JPG", u"b.JPG"},         {u"c.jfif", u"c.jfif"},
      {u"noext", u"noext.jpg"},            {u".png", u".jpg"},
      {std::u16string(250, u'x') + u".heic", std::u16string(250, u'x') + u".jpg"},
      {std::u16string(254, u'y') + u".", std::u16string(251, u'y') + u".jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(JpegOutputName(c.name), c.asked) << Utf16ToUtf8(c.name);

  ScratchFolder folder;
  OutputNames names(folder.path());
  std::vector<std::u16string> claimed;
  for (const char16_t* name : {u"IMG_0001.HEIC", u"IMG_0001.JPG", u"img_0001.png", u"a.png", u"a.jpg"})
    claimed.push_back(names.Claim(JpegOutputName(name)));
  EXPECT_EQ(claimed, (std::vector<std::u16string>{u"IMG_0001.jpg", u"IMG_0001 (2).JPG", u"img_0001 (3).jpg",
                                                  u"a.jpg", u"a (2).jpg"}));
}

// A file the batch does not take claims no output name: a.jpg after a.txt
// keeps its own.
TEST_F(BatchWorkerTest, OnlyConvertedFilesClaimAnOutputName) {
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"a.txt"), {'t'}));
  RecordingHost host(program.path());
  const BatchOutcome out = RunBatch(List({sources.File(u"a.txt"), Jpeg(u"a.jpg", sources)}), host, settings);
  EXPECT_EQ(out.successCount, 1);
  EXPECT_NE(Units(Report()).find(u"a.txt\r\n\tUNSUPPORTED FILE\r\n\r\na.jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\n"),
            std::u16string::npos);
  EXPECT_TRUE(testing::FileExists(Slashed(OutFolder() + u"/a.jpg")));
}

TEST_F(BatchWorkerTest, AProgramFolderThatCannotBeWrittenFailsWithAMessage) {
  // Below a regular file nobody can create anything, root included (the
  // tests run as root, whom a read-only folder does not stop).
  ASSERT_TRUE(testing::WriteBytes(program.File(u"KorvaneResize.exe"), {'M', 'Z'}));
  RecordingHost host(program.path() + u"\\KorvaneResize.exe\\");
  const BatchOutcome out = RunBatch(List({Jpeg(u"a.jpg", sources)}), host, settings);
  EXPECT_FALSE(out.started);
  const std::vector<std::u16string> events = host.Events();
  ASSERT_GE(events.size(), 2u);
  // The first line as it always was, then the folder it could not make.
  const std::u16string error = events[events.size() - 2];
  EXPECT_EQ(error.rfind(u"error Fail to create a new folder.\n", 0), 0u);
  EXPECT_NE(error.find(program.path() + u"\\KorvaneResize.exe\\"), std::u16string::npos);
  EXPECT_EQ(events.back(), u"finished");
}

// The disk fills up while an output is written: that file fails and leaves
// nothing behind, no further file is started, and the report's last line
// and the history entry say that the batch stopped. POSIX: the real file
// size limit of the process; Win32: the same limit simulated in the file
// layer. A write that fails for any other reason fails its file alone.
TEST_F(BatchWorkerTest, ADiskFillingUpDuringAnOutputStopsTheBatch) {
  testing::FixtureOptions o;
  o.width = 1600;
  o.height = 1200;
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"big.jpg"), testing::MakeJpeg(o)));
  const std::vector<std::u16string> files = {Jpeg(u"a.jpg", sources), sources.File(u"big.jpg"),
                                             Jpeg(u"c.jpg", sources)};
  RecordingHost host(program.path());
  BatchOutcome out;
  {
    const testing::ScopedFileSizeLimit limit(48 * 1024);
    out = RunBatch(List(files), host, settings);
  }
  EXPECT_TRUE(out.diskFull);
  EXPECT_FALSE(out.aborted);
  EXPECT_EQ(out.successCount, 1);
  std::set<std::u16string> left;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(Slashed(OutFolder()))))
    left.insert(e.path().filename().u16string());
  EXPECT_EQ(left, (std::set<std::u16string>{u"a.jpg", u"出力結果.txt"}));
  const std::u16string tail = u"a.jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\nbig.jpg\r\n"
                              u"\tFailed to encode \"big.jpg\": Output file write error --- out of disk space? "
                              u"(ProcessImage())\r\n\r\n"
                              u"---------- ディスクがいっぱいのため処理が中断されました -----------\r\n";
  const std::u16string report = Units(Report());
  ASSERT_GE(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
  const std::u16string history = History();
  EXPECT_NE(history.find(u"画像数 1/3\r\n"), std::u16string::npos);
  EXPECT_NE(history.find(u"---------- 処理が中断されました -----------\r\n"), std::u16string::npos);
  EXPECT_EQ(history.back(), u'H');  // the view letter comes last: the entry is whole
  // Without the limit the same file converts: it was the disk, not the photo.
  ScratchFolder again;
  RecordingHost second(again.path());
  EXPECT_EQ(RunBatch(List({files[1]}), second, settings).successCount, 1);

  // Whichever write of a batch fails for another reason (the report's, an
  // output's), the batch goes on to its end.
  for (int write = 0; write < 6; ++write) {
    ScratchFolder folder;
    RecordingHost other(folder.path());
    const testing::ScopedWriteFailure fail(write);
    const BatchOutcome r = RunBatch(List({files[0], files[2]}), other, settings);
    EXPECT_FALSE(r.diskFull) << write;
    EXPECT_GE(r.successCount, 1) << write;
    EXPECT_EQ(other.Events()[other.Events().size() - 4], u"done 2") << write;
  }
}

// The report is what the disk cannot take any more: it keeps its whole
// blocks and ends with the line that says why, within the room it had.
TEST_F(BatchWorkerTest, AReportThatNoLongerFitsEndsWithWholeBlocksAndTheReason) {
  const std::vector<std::u16string> files = testing::WriteJpegCopies(sources, 70, 16, 16);
  ASSERT_EQ(files.size(), 70u);
  constexpr std::int64_t kLimit = 2048;
  RecordingHost host(program.path());
  BatchOutcome out;
  {
    const testing::ScopedFileSizeLimit limit(kLimit);
    out = RunBatch(List(files), host, settings, 4);
  }
  EXPECT_TRUE(out.diskFull);
  const std::vector<std::uint8_t> bytes = Report();
  EXPECT_LE(static_cast<std::int64_t>(bytes.size()), kLimit);
  const std::u16string report = Units(bytes);
  const std::u16string line = u"---------- ディスクがいっぱいのため処理が中断されました -----------\r\n";
  ASSERT_GT(report.size(), line.size());
  EXPECT_EQ(report.substr(report.size() - line.size()), line);
  const std::u16string blocks = report.substr(0, report.size() - line.size());
  EXPECT_EQ(blocks.substr(blocks.size() - 4), u"\r\n\r\n");
  std::size_t listed = 0;
  for (std::size_t at = blocks.find(u".jpg\r\n\t16 x 16 -> 8 x 8\r\n\r\n"); at != std::u16string::npos;
       at = blocks.find(u".jpg\r\n\t16 x 16 -> 8 x 8\r\n\r\n", at + 1))
    ++listed;
  EXPECT_GT(listed, 5u);
  EXPECT_LT(listed, 40u);  // the batch stopped long before its end
  EXPECT_GE(out.successCount, static_cast<std::int32_t>(listed));
  EXPECT_NE(History().find(u"---------- 処理が中断されました -----------\r\n"), std::u16string::npos);
}

// Runs started at once into one program folder each wait for a second of
// their own, however many of them there are. The clock here moves on a
// second every 100 ms.
std::uint32_t fastClockStart = 0;
platform::LocalTime FastClock() {
  return {2011, 3, 5, 14, 32, 7 + static_cast<int>((platform::QueryTickCount() - fastClockStart) / 100)};
}

TEST_F(BatchWorkerTest, TenRunsStartedAtOnceEachGetTheirOwnFolder) {
  const std::vector<std::u16string> files = {Jpeg(u"a.jpg", sources)};
  fastClockStart = platform::QueryTickCount();
  const testing::ScopedClock fast(FastClock);
  std::vector<std::unique_ptr<RecordingHost>> hosts;
  std::vector<std::unique_ptr<BatchWorker>> workers;
  for (int i = 0; i < 10; ++i) {
    hosts.push_back(std::make_unique<RecordingHost>(program.path()));
    workers.push_back(std::make_unique<BatchWorker>(List(files), settings, *hosts.back()));
  }
  for (auto& w : workers) ASSERT_TRUE(w->Start());
  std::set<std::u16string> folders;
  for (auto& w : workers) {
    w->Wait();
    const BatchOutcome& out = w->Outcome();
    ASSERT_TRUE(out.started) << Utf16ToUtf8(out.failure);
    EXPECT_EQ(out.successCount, 1);
    folders.insert(out.dstFolder);
    // The report's time is the folder's.
    const std::u16string stamp = u"2011/03/05 14:32:" + ZeroPadded(out.batchTime.second, 2);
    EXPECT_EQ(out.dstFolder, program.path() + u"\\2011_03_05_1432_" + ZeroPadded(out.batchTime.second, 2));
    const std::u16string report = Units(testing::ReadBytes(Slashed(out.dstFolder + u"\\出力結果.txt")));
    EXPECT_EQ(report.rfind(u"\xFEFF     処理時刻:" + stamp + u"\r\n", 0), 0u);
  }
  EXPECT_EQ(folders.size(), 10u);
}

// Sources deeper than MAX_PATH, in a program folder as deep whose text ends
// in a separator, so every joined path holds a doubled one.
TEST_F(BatchWorkerTest, PathsLongerThanMaxPathWork) {
  const std::u16string part(60, u'深');
  std::u16string srcFolder = sources.path();
  std::u16string appFolder = program.path();
  for (int i = 0; i < 5; ++i) {
    srcFolder += u"\\" + part + DecimalText(i);
    appFolder += u"\\" + part + DecimalText(i);
    ASSERT_TRUE(platform::CreateFolder(srcFolder));
    ASSERT_TRUE(platform::CreateFolder(appFolder));
  }
  const std::u16string source = srcFolder + u"\\写真.jpg";
  ASSERT_GT(source.size(), 300u);
  testing::FixtureOptions o;
  const std::vector<std::uint8_t> jpeg = testing::MakeJpeg(o);
  ASSERT_TRUE(platform::CreateForWriting(source).Write(jpeg.data(), static_cast<std::uint32_t>(jpeg.size())));

  // The folder's photo goes into a folder of the folder's long name.
  RecordingHost host(appFolder + u"\\");
  const BatchOutcome out = RunBatch(List({source, srcFolder}), host, settings);
  ASSERT_TRUE(out.started);
  EXPECT_EQ(out.successCount, 2);
  EXPECT_EQ(out.folderCount, 0u);
  EXPECT_TRUE(platform::QueryAttributes(out.dstFolder + u"\\写真.jpg").exists);
  EXPECT_TRUE(platform::QueryAttributes(out.dstFolder + u"\\" + part + u"4\\写真.jpg").exists);
  std::u16string report;
  {
    platform::File f = platform::OpenForReading(out.dstFolder + u"\\出力結果.txt");
    std::vector<char> bytes(8192);
    std::uint32_t got = 0;
    ASSERT_TRUE(f.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &got));
    report = Units(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + got));
  }
  EXPECT_NE(report.find(u"   元画像場所:" + srcFolder + u"\\\r\n"), std::u16string::npos);
  EXPECT_NE(report.find(u"写真.jpg\r\n\t64 x 48 -> 32 x 24\r\n"), std::u16string::npos);
  EXPECT_TRUE(platform::QueryAttributes(HistoryFilePath(appFolder + u"\\")).exists);
}

#ifdef _WIN32
// A source another program holds open without sharing fails alone.
TEST_F(BatchWorkerTest, ASourceLockedByAnotherProgramFailsAloneAndTheBatchGoesOn) {
  const std::vector<std::u16string> files = {Jpeg(u"locked.jpg", sources), Jpeg(u"free.jpg", sources)};
  const std::wstring locked(files[0].begin(), files[0].end());
  const HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  RecordingHost host(program.path());
  const BatchOutcome out = RunBatch(List(files), host, settings);
  CloseHandle(holder);
  EXPECT_EQ(out.successCount, 1);
  EXPECT_NE(Units(Report()).find(u"locked.jpg\r\n\tFailed to open source file \"locked.jpg\". (ProcessImage())\r\n\r\n"
                                 u"free.jpg\r\n\t64 x 48 -> 32 x 24\r\n\r\n"),
            std::u16string::npos);
  EXPECT_NE(History().find(u"画像数 1/2\r\n"), std::u16string::npos);
}
#endif

TEST_F(BatchWorkerTest, EachBatchOwnsItsCancelFlagAndItsOptions) {
  // Separate sources, as two drops from two folders would give.
  ScratchFolder otherSources;
  std::vector<std::u16string> filesA, filesB;
  for (const char16_t* n : {u"1.jpg", u"2.jpg", u"3.jpg"}) {
    filesA.push_back(Jpeg(n, sources));
    filesB.push_back(Jpeg(n, otherSources));
  }
  ScratchFolder otherProgram;
  RecordingHost cancelled(program.path());
  RecordingHost whole(otherProgram.path());
  BatchWorker a(List(filesA), settings, cancelled);
  BatchWorker b(List(filesB), settings, whole);
  cancelled.onIndex = [&](const std::u16string& index) {
    if (index == u"1") a.RequestCancel();
  };
  // The caller's record keeps changing while both run: each batch has its own copy.
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  while (!a.Done() || !b.Done()) settings.quality = (settings.quality + 1) % kQualityCount;
  a.Wait();
  b.Wait();
  EXPECT_TRUE(a.Outcome().aborted);
  EXPECT_EQ(a.Outcome().successCount, 1);
  EXPECT_FALSE(b.Outcome().aborted);
  EXPECT_EQ(b.Outcome().successCount, 3);
  EXPECT_FALSE(b.CancelRequested());
}

// --- several files at once -------------------------------------------------------

// The sample photos twice over, the second time from another folder under
// the same names (so their outputs take "name (2).jpg"), every effect on,
// with a folder, a name the converter does not take and a missing file
// among them.
class BatchJobsTest : public BatchWorkerTest {
 protected:
  void SetUp() override {
    BatchWorkerTest::SetUp();
    const char* samples[] = {"Kleiber_by_Lukas_Baubkus.jpg", "picosdeeuropa_by_Aitzol_Berasategi_gray.jpg",
                             "seeding_by_Clements_Engelhardt.jpg"};
    std::vector<std::u16string> copies;
    const std::u16string again = sources.MakeSubfolder(u"again");
    for (const std::u16string& folder : {sources.path(), again})
      for (const char* sample : samples) {
        copies.push_back(folder + u"/" + Utf8ToUtf16(sample));
        ASSERT_TRUE(testing::WriteBytes(copies.back(), testing::ReadBytes(testing::SamplePath(sample))));
      }
    ASSERT_TRUE(testing::WriteBytes(sources.File(u"notes.txt"), {'x'}));
    files = {copies[0], sources.MakeSubfolder(u"album"), copies[1], sources.File(u"notes.txt"), copies[2],
             sources.File(u"missing.jpg"), copies[3], copies[4], copies[5]};
    settings.scale = 3;
    settings.colorMode = kColorSepia2;
    settings.contrast = kContrastAuto;
    settings.blur = kBlurSoftFocus;
    settings.specialEffect = kEffectOutlineShadow;
    settings.vignetteOn = 1;
    settings.vignetteShape = kShapeOuterEllipse;
    settings.rotation = kRotateClockwise;
  }

  std::vector<std::uint8_t> ReportIn(const ScratchFolder& folder) const {
    return testing::ReadBytes(Slashed(folder.path() + u"\\2011_03_05_1432_07\\出力結果.txt"));
  }

  std::vector<std::u16string> files;
};

TEST_F(BatchJobsTest, FourJobsGiveTheOutputsReportAndHistoryOfOne) {
  ScratchFolder one, four;
  RecordingHost hostOne(one.path()), hostFour(four.path());
  const BatchOutcome a = RunBatch(List(files), hostOne, settings, 1);
  const BatchOutcome b = RunBatch(List(files), hostFour, settings, 4);
  EXPECT_EQ(a.successCount, 6);
  EXPECT_EQ(b.successCount, 6);
  EXPECT_EQ(b.folderCount, 1u);

  EXPECT_EQ(ReportIn(one), ReportIn(four));
  EXPECT_EQ(testing::ReadBytes(Slashed(HistoryFilePath(one.path()))),
            testing::ReadBytes(Slashed(HistoryFilePath(four.path()))));
  int outputs = 0;
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(Slashed(a.dstFolder)))) {
    const std::u16string name = f.path().filename().u16string();
    EXPECT_EQ(testing::ReadBytes(Slashed(a.dstFolder + u"/" + name)),
              testing::ReadBytes(Slashed(b.dstFolder + u"/" + name)))
        << Utf16ToUtf8(name);
    ++outputs;
  }
  EXPECT_EQ(outputs, 7);  // six photos and the report
  EXPECT_NE(Units(ReportIn(four)).find(u"(saved as \"seeding_by_Clements_Engelhardt (2).jpg\")"),
            std::u16string::npos);

  // The progress shows the earliest entry still under way, so its number
  // only grows; the blocks are handed over in drop order.
  int shown = 0;
  std::uint32_t done = 0;
  for (const std::u16string& e : hostFour.Events()) {
    if (e.rfind(u"index ", 0) == 0) {
      const int n = std::stoi(Utf16ToUtf8(e.substr(6)));
      EXPECT_GE(n, shown);
      shown = n;
    } else if (e.rfind(u"done ", 0) == 0) {
      EXPECT_EQ(e, u"done " + DecimalText(++done));
    }
  }
  EXPECT_EQ(done, files.size());
}

TEST_F(BatchJobsTest, ACancelAfterTheFirstEntryLeavesAPrefixThenTheCancelLine) {
  // A small first picture, done while the others are still converting.
  files.insert(files.begin(), Jpeg(u"small.jpg", sources));
  ScratchFolder one, four;
  RecordingHost hostOne(one.path()), hostFour(four.path());
  RunBatch(List(files), hostOne, settings, 1);
  const std::u16string whole = Units(ReportIn(one));

  BatchWorker worker(List(files), settings, hostFour, 4);
  hostFour.onEntryDone = [&](const EntryResult& e) {
    if (e.index == 0) worker.RequestCancel();
  };
  ASSERT_TRUE(worker.Start());
  worker.Wait();
  EXPECT_TRUE(worker.Outcome().aborted);

  const std::u16string cancelLine = u"---------- 処理が中断されました -----------\r\n";
  const std::u16string report = Units(ReportIn(four));
  ASSERT_GT(report.size(), cancelLine.size());
  const std::u16string blocks = report.substr(0, report.size() - cancelLine.size());
  EXPECT_EQ(report.substr(blocks.size()), cancelLine);
  EXPECT_LT(blocks.size(), whole.size());
  EXPECT_EQ(whole.substr(0, blocks.size()), blocks);
  EXPECT_EQ(blocks.substr(blocks.size() - 4), u"\r\n\r\n");  // whole blocks only
  const std::u16string history = Units(testing::ReadBytes(Slashed(HistoryFilePath(four.path()))));
  EXPECT_NE(history.find(cancelLine), std::u16string::npos);
}

// Pictures that cannot all be held at once wait for each other; one that
// cannot be held even alone fails with its memory text, and nothing hangs.
TEST_F(BatchWorkerTest, ASharedBudgetMakesConversionsWaitRatherThanFail) {
  const std::vector<std::u16string> paths = testing::WriteJpegCopies(sources, 6, 400, 300);
  ASSERT_EQ(paths.size(), 6u);
  settings.scale = 0;
  // What earlier work of this program still holds counts against the budget.
  const std::uint64_t picture = ImageRowsBytes(400, 300, 3), held = ImageBytesInUse();
  struct Case {
    std::uint64_t budget;
    int converted;
    const char16_t* line;
  } cases[] = {{held + picture + picture / 2, 6, u"\t400 x 300 -> 400 x 300\r\n"},
               {held + picture / 2, 0, u"\tFailed to allocate memory. (ProcessImage() #2)\r\n"}};
  for (const Case& c : cases) {
    ScratchFolder folder;
    RecordingHost host(folder.path());
    SetImageBudget(c.budget);
    const BatchOutcome out = RunBatch(List(paths), host, settings, 4);
    SetImageBudget(kImageBudgetFromAddressSpace);
    EXPECT_EQ(out.successCount, c.converted);
    const std::u16string report =
        Units(testing::ReadBytes(Slashed(folder.path() + u"\\2011_03_05_1432_07\\出力結果.txt")));
    std::size_t lines = 0;
    for (std::size_t at = report.find(c.line); at != std::u16string::npos; at = report.find(c.line, at + 1))
      ++lines;
    EXPECT_EQ(lines, paths.size()) << c.budget << Utf16ToUtf8(report);
  }
}

// An effect's own memory is part of its conversion's share: a picture that
// fits but whose vignette mask does not fails with the memory line, and a
// mask kept by a worker that has finished is given back before anyone goes
// on unreserved. One job or two, the batch comes out the same, and never
// as an output without its vignette.
TEST_F(BatchWorkerTest, AnEffectsMemoryIsPartOfTheShareAtAnyJobCount) {
  const auto write = [&](const std::u16string& name, int width, int height) {
    testing::FixtureOptions o;
    o.width = width;
    o.height = height;
    EXPECT_TRUE(testing::WriteBytes(sources.File(name), testing::MakeJpeg(o)));
    return sources.File(name);
  };
  const std::u16string big = write(u"big.jpg", 640, 480), big2 = write(u"big2.jpg", 640, 480),
                       small = write(u"small.jpg", 400, 300);
  settings.scale = 0;
  settings.vignetteOn = 1;
  const std::uint64_t held = ImageBytesInUse(), picture = ImageRowsBytes(640, 480, 3),
                      mask = ImageRowsBytes(640, 480, 1), smallMask = ImageRowsBytes(400, 300, 1);
  const std::u16string failed = u"\tFailed to allocate memory. (ProcessImage() #2)\r\n";
  struct Case {
    const char* what;
    std::vector<std::u16string> files;
    std::uint64_t budget;
    int converted;
  } cases[] = {
      {"the picture fits, its mask does not", {big, big2}, held + picture + mask / 2, 0},
      // Room for the big picture and its mask, not for the small one's kept mask too.
      {"a kept mask is given back", {small, big}, held + picture + mask + smallMask / 2, 2},
  };
  for (const Case& c : cases) {
    ScratchFolder unlimited;
    RecordingHost reference(unlimited.path());
    const BatchOutcome want = RunBatch(List(c.files), reference, settings);
    ASSERT_EQ(want.successCount, 2) << c.what;
    {
      // The pictures themselves fit: it is the mask that decides.
      ScratchFolder plain;
      RecordingHost host(plain.path());
      OutputSettings noVignette = settings;
      noVignette.vignetteOn = 0;
      const testing::ScopedImageBudget budget(c.budget);
      const BatchOutcome out = RunBatch(List(c.files), host, noVignette, 2);
      EXPECT_EQ(out.successCount, 2) << c.what;
    }
    for (std::uint32_t jobs : {1u, 2u}) {
      const std::string context = std::string(c.what) + ", jobs " + std::to_string(jobs);
      ScratchFolder folder;
      RecordingHost host(folder.path());
      BatchOutcome out;
      {
        const testing::ScopedImageBudget budget(c.budget);
        out = RunBatch(List(c.files), host, settings, jobs);
      }
      EXPECT_EQ(out.successCount, c.converted) << context;
      const std::u16string report = Units(testing::ReadBytes(Slashed(out.dstFolder + u"\\出力結果.txt")));
      for (const std::u16string& file : c.files) {
        const std::u16string name(FileNamePart(file));
        const std::u16string output = Slashed(out.dstFolder + u"\\" + name);
        if (c.converted == 0) {
          EXPECT_NE(report.find(name + u"\r\n" + failed), std::u16string::npos) << context << Utf16ToUtf8(report);
          EXPECT_FALSE(testing::FileExists(output)) << context;
        } else {
          EXPECT_EQ(testing::ReadBytes(output), testing::ReadBytes(Slashed(want.dstFolder + u"\\" + name)))
              << context << ", " << Utf16ToUtf8(name);
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvane
