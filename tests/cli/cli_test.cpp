/*
 * Runs the command-line tool end to end with cli::RunCommandLine against a scratch program folder
 * under a test clock that reads 2011/03/05 14:32:07 until a test moves clockNow.second. Each test
 * then reads back the output folder named for that minute and second, its 出力結果.txt report and the
 * history file. Options are also parsed on their own with cli::ParseArguments, whose list of
 * changes is applied in order to an OutputSettings to check the fields set. Runs in one test share
 * the program folder, so saved options carry over to the next run unless --reset is given.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/options.h"
#include "cli/run.h"
#include "effects/simd/kernels.h"
#include "history/history_file.h"
#include "pipeline/capture_date.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/text.h"
#include "settings/number_text.h"
#include "support/jpeg_fixtures.h"
#include "support/test_clock.h"
#include "support/vector_forms_switch.h"

namespace korvane {
namespace {

using testing::clockNow;
using testing::ScratchFolder;
using testing::Slashed;

std::u16string TextOf(const std::u16string& path) { return testing::ReadUtf16File(Slashed(path)); }

bool Has(const std::u16string& text, const std::u16string& piece) {
  return text.find(piece) != std::u16string::npos;
}

class CommandLineTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::u16string> args) {
    args.insert(args.begin(), {u"--folder", program.path(), u"--no-open"});
    return cli::RunCommandLine(args);
  }
  // Report(7) reads program/2011_03_05_1432_07/出力結果.txt. The second is padded to two digits so it
  // matches the folder the tool names from the clock.
  std::u16string Report(int second) const {
    return TextOf(program.path() + u"/2011_03_05_1432_" + ZeroPadded(second, 2) + u"/出力結果.txt");
  }

  // Tests move the time through clockNow.second so that Report finds the folder of the run just
  // made.
  testing::ScopedTestClock clock;
  ScratchFolder program;
};

// Each test picks these by index. Their source sizes, 6028 x 3391 for the first and 5312 x 2988
// for the third, appear in the reports.
const char* const kSamples[] = {"Kleiber_by_Lukas_Baubkus.jpg",
                                "picosdeeuropa_by_Aitzol_Berasategi_gray.jpg",
                                "seeding_by_Clements_Engelhardt.jpg"};

TEST_F(CommandLineTest, ConvertsTheSamplesAsOneBatchAndKeepsTheOptions) {
  std::vector<std::u16string> args = {u"--scale", u"1/8", u"--color", u"sepia2", u"--quality", u"80",
                                      u"--rotate", u"cw", u"--vignette", u"white,frame,thick"};
  for (const char* s : kSamples) args.push_back(testing::SamplePath(s));
  // A scale of 1/8 rounds each side: 6028/8 = 753.5 gives 754, and 3391/8 = 423.875 gives 424.
  // Likewise 5312 x 2988 gives 664 x 374.
  ASSERT_EQ(Run(args), cli::kAllConverted);

  const std::u16string report = Report(7);
  // The same settings line must appear in both the report and the history, so it is built once.
  const std::u16string settingsLine =
      u"縮小率=1/8, カラー=セピアx2, FF0000, コントラスト=オリジナル, ぼかし=なし, 回転・反転=右回り, "
      u"クオリティ=80\r\n";
  // The report starts with a byte order mark and ends its lines with CRLF.
  const std::u16string top = u"\xFEFF     処理時刻:2011/03/05 14:32:07\r\n";
  EXPECT_EQ(report.substr(0, top.size()), top);
  EXPECT_TRUE(Has(report, u"   ファイル数:3\r\n         設定:" + settingsLine +
                              u"         ふち:FFFFFF, フレーム, 厚め\r\n\r\n"));
  EXPECT_TRUE(Has(report, u"Kleiber_by_Lukas_Baubkus.jpg\r\n\t6028 x 3391 -> 754 x 424\r\n\r\n"));
  EXPECT_TRUE(Has(report, u"seeding_by_Clements_Engelhardt.jpg\r\n\t5312 x 2988 -> 664 x 374\r\n"));
  // The output turned a quarter: 754 x 424 becomes 424 x 754.
  const testing::DecodedJpeg out = testing::DecodeJpeg(testing::ReadBytes(
      Slashed(program.path() + u"/2011_03_05_1432_07/Kleiber_by_Lukas_Baubkus.jpg")));
  EXPECT_EQ(out.width, 424);
  EXPECT_EQ(out.height, 754);

  // The history counts the batch as converted over total, 3/3 here (1/3 when two sources fail),
  // followed by the settings and the run's time.
  const std::u16string history = TextOf(HistoryFilePath(program.path()));
  EXPECT_TRUE(Has(history, u"\r\n画像数 3/3\r\n" + settingsLine + u"ふち:FFFFFF, フレーム, 厚め\r\n"
                           u"\r\nWelcome to Korvane_resize!\r\n2011/03/05 14:32:07\r\n"));

  // The next run starts from the saved options; --reset starts afresh.
  clockNow.second = 8;
  // No options are given, yet the report shows the same settings, because the options saved by the
  // last run are loaded.
  ASSERT_EQ(Run({testing::SamplePath(kSamples[1])}), cli::kAllConverted);
  EXPECT_TRUE(Has(Report(8), u"設定:" + settingsLine));
  clockNow.second = 9;
  // --reset drops the saved options before --scale 8 is applied, so the colour is back to オリジナル
  // and the border reads なし.
  ASSERT_EQ(Run({u"--reset", u"--scale", u"8", testing::SamplePath(kSamples[1])}), cli::kAllConverted);
  EXPECT_TRUE(Has(Report(9), u"設定:縮小率=1/8, カラー=オリジナル, FF0000,"));
  EXPECT_TRUE(Has(Report(9), u"ふち:なし, -, -\r\n"));
}

// A size in pixels and a file-size limit: the report gives the size and the
// chosen quality, the history keeps both for the next run, and a renamed
// output still has its quality note last.
TEST_F(CommandLineTest, LongEdgeAndFileSizeLimitReachTheReportAndTheHistory) {
  ScratchFolder sources;
  const std::u16string twin = sources.File(u"Kleiber_by_Lukas_Baubkus.jpg");
  // The twin has the same file name as the sample, so the two outputs collide in one folder and
  // the second is renamed.
  ASSERT_TRUE(testing::WriteBytes(twin, testing::ReadBytes(testing::SamplePath(kSamples[0]))));
  // Long edge 800: 6028 becomes 800 and 3391 × 800 / 6028 = 450.04 gives 450. --max-kb 60 makes
  // the tool choose the quality and note it.
  ASSERT_EQ(Run({u"--long-edge", u"800", u"--max-kb", u"60", testing::SamplePath(kSamples[0]), twin}),
            cli::kAllConverted);
  const std::u16string report = Report(7);
  EXPECT_TRUE(Has(report, u"設定:縮小率=長辺800px, カラー=オリジナル,")) << Utf16ToUtf8(report);
  EXPECT_TRUE(Has(report, u", クオリティ=60KB以下\r\n"));
  // The renamed output's line has its "saved as" note first and the chosen quality, a number of
  // two or more digits, last.
  const std::wregex line(LR"(\t6028 x 3391 -> 800 x 450 \(saved as "Kleiber_by_Lukas_Baubkus \(2\)\.jpg"\) \(quality [1-9][0-9]+\)\r\n)");
  const std::wstring wide(report.begin(), report.end());
  EXPECT_TRUE(std::regex_search(wide, line)) << Utf16ToUtf8(report);
  // The output keeping the plain name must be at most 60 × 1024 = 61440 bytes.
  EXPECT_LE(testing::ReadBytes(Slashed(program.path() + u"/2011_03_05_1432_07/Kleiber_by_Lukas_Baubkus.jpg")).size(),
            60u * 1024);

  clockNow.second = 8;
  // --fit 300x0 limits the width only: 5312 becomes 300 and 2988 × 300 / 5312 = 168.75 gives 169.
  // The 60 KB limit is kept from the run before.
  ASSERT_EQ(Run({u"--fit", u"300x0", testing::SamplePath(kSamples[2])}), cli::kAllConverted);
  EXPECT_TRUE(Has(Report(8), u"設定:縮小率=300x0以内, カラー=オリジナル,"));
  EXPECT_TRUE(Has(Report(8), u", クオリティ=60KB以下\r\n"));  // kept from the run before
  EXPECT_TRUE(Has(Report(8), u"\t5312 x 2988 -> 300 x 169 (quality "));
  clockNow.second = 9;
  // A fixed --quality replaces the file-size limit, so the report line has no quality note.
  ASSERT_EQ(Run({u"--scale", u"8", u"--quality", u"90", testing::SamplePath(kSamples[2])}), cli::kAllConverted);
  EXPECT_TRUE(Has(Report(9), u"設定:縮小率=1/8, カラー="));
  EXPECT_TRUE(Has(Report(9), u", クオリティ=90\r\n"));
  EXPECT_TRUE(Has(Report(9), u"\t5312 x 2988 -> 664 x 374\r\n"));
}

TEST(CommandLineOptions, SizesAndLimitsParseAndConflictsAreUsageErrors) {
  cli::CliOptions o;
  std::u16string error;
  ASSERT_TRUE(cli::ParseArguments({u"--fit", u"1920x0", u"--max-kb", u"750"}, &o, &error)) << Utf16ToUtf8(error);
  OutputSettings s;
  // Each change writes its own fields, so applying them in order gives the parsed settings.
  for (const auto& change : o.changes) change(s);
  EXPECT_EQ(s.sizeMode, kSizeFit);
  EXPECT_EQ(s.fitWidth, 1920);
  EXPECT_EQ(s.fitHeight, 0);
  EXPECT_EQ(s.maxKb, 750);
  cli::CliOptions back;
  ASSERT_TRUE(cli::ParseArguments({u"--scale", u"4", u"--quality", u"70"}, &back, &error));
  // Applied over the fit settings, --scale brings back the scale mode and 1/4 stored as 2, and
  // --quality clears maxKb to 0, so the two quality choices never stand together.
  for (const auto& change : back.changes) change(s);
  EXPECT_EQ(s.sizeMode, kSizeScale);
  EXPECT_EQ(s.scale, 2);
  EXPECT_EQ(s.maxKb, 0);

  // Rejected: two size modes, quality with max-kb, a zero or 65501 side, a fit with no "x", a long
  // edge of 0 or 65501, a limit of 9 KB, and a limit that is not a number.
  for (std::vector<std::u16string> bad :
       {std::vector<std::u16string>{u"--scale", u"2", u"--long-edge", u"1600"}, {u"--long-edge", u"800", u"--fit", u"10x10"},
        {u"--quality", u"90", u"--max-kb", u"100"}, {u"--fit", u"0x0"}, {u"--fit", u"65501x10"}, {u"--fit", u"100"},
        {u"--long-edge", u"0"}, {u"--long-edge", u"65501"}, {u"--max-kb", u"9"}, {u"--max-kb", u"lots"}}) {
    cli::CliOptions bo;
    error.clear();
    EXPECT_FALSE(cli::ParseArguments(bad, &bo, &error)) << Utf16ToUtf8(bad[0]) << " " << Utf16ToUtf8(bad[1]);
    EXPECT_FALSE(error.empty());
  }
  cli::CliOptions bo;
  ASSERT_FALSE(cli::ParseArguments({u"--quality", u"90", u"--max-kb", u"100"}, &bo, &error));
  EXPECT_EQ(error, u"--max-kb cannot be used with --quality: give one quality");
  ::testing::internal::CaptureStderr();
  // A conflict is found before any conversion and ends as kNotStarted. Standard error is captured
  // only to keep the test output quiet.
  EXPECT_EQ(cli::RunCommandLine({u"--scale", u"2", u"--fit", u"10x10", u"a.jpg"}), cli::kNotStarted);
  ::testing::internal::GetCapturedStderr();
}

TEST_F(CommandLineTest, ExitStatusTellsWhatHappened) {
  ScratchFolder sources;
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"a.jpg"), testing::MakeJpeg({})));
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"b.gif"), {1, 2, 3}));
  // b.gif is three bytes, so it fails as UNSUPPORTED FILE while a.jpg converts, and the exit
  // status is kSomeFailed.
  EXPECT_EQ(Run({sources.File(u"a.jpg"), sources.File(u"b.gif")}), cli::kSomeFailed);
  EXPECT_TRUE(Has(Report(7), u"b.gif\r\n\tUNSUPPORTED FILE\r\n"));

  clockNow.second = 10;
  EXPECT_EQ(Run({}), cli::kNotStarted);
  EXPECT_EQ(Run({u"--colour", u"purple", sources.File(u"a.jpg")}), cli::kNotStarted);
  EXPECT_EQ(Run({u"--quality", u"95", sources.File(u"a.jpg")}), cli::kNotStarted);
  EXPECT_EQ(Run({u"--frobnicate", sources.File(u"a.jpg")}), cli::kNotStarted);
  // 0, 17 and "two" are refused as job counts, while 16 is accepted below in the --jobs=16 form.
  for (const char16_t* jobs : {u"0", u"17", u"two"})
    EXPECT_EQ(Run({u"--jobs", jobs, sources.File(u"a.jpg")}), cli::kNotStarted) << Utf16ToUtf8(jobs);
  // A --folder that names a file cannot hold the program folder, so nothing starts.
  EXPECT_EQ(cli::RunCommandLine({u"--folder", sources.File(u"a.jpg"), sources.File(u"a.jpg")}),
            cli::kNotStarted);
  EXPECT_FALSE(testing::FileExists(Slashed(program.path() + u"/2011_03_05_1432_10")));
  // A program folder that does not exist yet is made, parents included.
  const std::u16string fresh = program.path() + u"/新しい/folder";
  EXPECT_EQ(cli::RunCommandLine({u"--folder", fresh, u"--no-open", u"--jobs=16", sources.File(u"a.jpg")}),
            cli::kAllConverted);
  EXPECT_TRUE(testing::FileExists(Slashed(fresh + u"/2011_03_05_1432_10/a.jpg")));

  // A full disk stops the batch, and the summary says so.
  clockNow.second = 11;
  // One 1600 x 1200 copy. At quality 100 its output cannot be written under the 48 KiB file cap
  // set below.
  const std::vector<std::u16string> big = testing::WriteJpegCopies(sources, 1, 1600, 1200);
  ASSERT_EQ(big.size(), 1u);
  ::testing::internal::CaptureStdout();
  {
    const testing::ScopedFileSizeLimit full(48 * 1024);
    // With one job the big file is tried first. Its failed write stops the whole batch with
    // kDiskFull, so a.jpg is never written and the summary reports 0 of 2.
    EXPECT_EQ(Run({u"--jobs", u"1", u"--quality", u"100", big[0], sources.File(u"a.jpg")}), cli::kDiskFull);
  }
  const std::string summary = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(summary.find("Converted 0 of 2 into "), std::string::npos) << summary;
  EXPECT_NE(summary.find("\nStopped: the disk is full."), std::string::npos) << summary;
  EXPECT_FALSE(testing::FileExists(Slashed(program.path() + u"/2011_03_05_1432_11/a.jpg")));
}

// A history file that cannot be written (read-only, a folder in its place):
// the batch still converts, one line on standard error names the file,
// though the start and the batch's end both fail, and the exit status is the
// history's own.
TEST_F(CommandLineTest, AHistoryFileThatCannotBeWrittenIsSaidOnceWithItsOwnStatus) {
  ScratchFolder sources;
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"a.jpg"), testing::MakeJpeg({})));
  const std::u16string history = Slashed(HistoryFilePath(program.path()));
  const std::filesystem::path file(history);
  const auto write = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                     std::filesystem::perms::others_write;
  // The first pass makes the history file read-only at :07. The second puts a folder in its place
  // at :08.
  for (bool folder : {false, true}) {
    if (folder) {
      std::filesystem::remove(file);
      std::filesystem::create_directory(file);
    } else {
      // Writes a history file first so there is one to make read-only.
      ASSERT_TRUE(WriteViewLetter(program.path(), false));
      std::filesystem::permissions(file, write, std::filesystem::perm_options::remove);
    }
    // The file's bytes are taken beforehand to prove the run leaves them untouched. A folder has
    // no bytes to compare.
    const std::vector<std::uint8_t> before = folder ? std::vector<std::uint8_t>() : testing::ReadBytes(history);
    clockNow.second = folder ? 8 : 7;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run({sources.File(u"a.jpg")}), cli::kHistoryNotWritten);
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    // Both the start and the end of the batch fail to write the history, yet "history file" may
    // appear only once on standard error.
    for (std::size_t at = err.find("history file"); at != std::string::npos; at = err.find("history file", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1u) << err;
    EXPECT_NE(err.find(Utf16ToUtf8(platform::DisplayPath(HistoryFilePath(program.path())))), std::string::npos) << err;
    // The conversion itself still succeeds: the 64 x 48 fixture halves to 32 x 24.
    EXPECT_TRUE(Has(Report(clockNow.second), u"\t64 x 48 -> 32 x 24\r\n"));
    if (!folder) {
      EXPECT_EQ(testing::ReadBytes(history), before);
      // Write permission is put back after the read-only pass.
      std::filesystem::permissions(file, write, std::filesystem::perm_options::add);
    }
  }
}

// The clock of the machine, from :07 on: a script's loop calls the tool
// again within the same second.
std::uint32_t clockStart = 0;
// Starts at 14:32:07 and adds the whole seconds counted since clockStart. The tick count is
// divided by 1000, so 2500 ticks later reads :09. The unsigned subtraction still gives the elapsed
// count across a wrap of the counter.
platform::LocalTime RunningClock() {
  platform::LocalTime t = {2011, 3, 5, 14, 32, 7};
  t.second += static_cast<int>((platform::QueryTickCount() - clockStart) / 1000);
  return t;
}

TEST_F(CommandLineTest, RunsInOneSecondEachGetTheirOwnFolder) {
  ScratchFolder sources;
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"a.jpg"), testing::MakeJpeg({})));
  clockStart = platform::QueryTickCount();
  const testing::ScopedClock running(RunningClock);
  // The three runs can fall in the same second.
  for (int run = 0; run < 3; ++run) EXPECT_EQ(Run({sources.File(u"a.jpg")}), cli::kAllConverted) << run;
  int folders = 0;
  // Every folder from :07 up to the clock's current second is counted. Three means each run found
  // a folder name of its own, even within one second.
  for (int second = 7; second <= RunningClock().second; ++second)
    folders += testing::FileExists(Slashed(program.path() + u"/2011_03_05_1432_" + ZeroPadded(second, 2) + u"/a.jpg"));
  EXPECT_EQ(folders, 3);
  // The history still starts with its byte order mark and the run's date.
  EXPECT_EQ(TextOf(HistoryFilePath(program.path())).rfind(u"\xFEFF" u"2011/03/05 14:32:", 0), 0u);
}

// Each usage error names itself and gives the hint once.
// Sources that are not files (a pipe and a link to one; on Windows device
// names, which name a device in any folder) fail alone with the open-failure
// line, at once, at any job count.
TEST_F(CommandLineTest, SourcesThatAreNotFilesFailAtOnce) {
  ScratchFolder sources;
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"a.jpg"), testing::MakeJpeg({})));
#ifdef _WIN32
  // On Windows these device names stand for a device whatever the folder, so they cannot be opened
  // as files.
  const std::u16string notFiles[] = {u"COM1.jpg", u"AUX.jpg"};
#else
  const std::u16string notFiles[] = {u"pipe.jpg", u"link.jpg"};
  // A named pipe and a link to it. Opening either could wait for a writer, which the ten-second
  // bound below would catch.
  ASSERT_EQ(::mkfifo(Utf16ToUtf8(sources.File(u"pipe.jpg")).c_str(), 0600), 0);
  ASSERT_EQ(::symlink("pipe.jpg", Utf16ToUtf8(sources.File(u"link.jpg")).c_str()), 0);
#endif
  for (const int jobs : {1, 4}) {
    std::vector<std::u16string> args = {u"--jobs", DecimalText(jobs)};
    for (const std::u16string& name : notFiles) args.push_back(sources.File(name));
    args.push_back(sources.File(u"a.jpg"));
    const auto start = std::chrono::steady_clock::now();
    // The two non-files fail and a.jpg converts, so the batch ends as kSomeFailed and the history
    // reads 1/3.
    EXPECT_EQ(Run(args), cli::kSomeFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const std::u16string report = Report(clockNow.second);
    for (const std::u16string& name : notFiles)
      EXPECT_TRUE(Has(report, name + u"\r\n\tFailed to open source file \"" + name + u"\". (ProcessImage())\r\n"))
          << Utf16ToUtf8(report);
    EXPECT_TRUE(Has(report, u"a.jpg\r\n\t64 x 48 -> 32 x 24\r\n"));
    EXPECT_TRUE(Has(TextOf(HistoryFilePath(program.path())), u"画像数 1/3\r\n"));
    // The next job count runs under a new second so it gets its own folder and report.
    ++clockNow.second;
  }
}

// The outputs carry the source's capture date unless --no-date leaves it out,
// which the history file knows nothing of: both runs write the same file.
TEST_F(CommandLineTest, NoDateLeavesTheDateOutAndTheHistoryAsItIs) {
  ScratchFolder sources, other;
  CaptureDate date;
  // The date text is copied into the record's own buffer.
  std::strcpy(date.dateTime, "2024:02:29 07:08:09");
  std::uint8_t block[kCaptureDateBlockBytes];
  testing::FixtureOptions o;
  // MakeCaptureDateBlock fills block and returns the number of bytes used. Those bytes become the
  // fixture's APP1 segment.
  o.markers = {{JPEG_APP0 + 1, std::string(reinterpret_cast<const char*>(block), MakeCaptureDateBlock(date, block))}};
  ASSERT_TRUE(testing::WriteBytes(sources.File(u"a.jpg"), testing::MakeJpeg(o)));
  ASSERT_EQ(Run({sources.File(u"a.jpg")}), cli::kAllConverted);
  // Both runs happen at :07, each in its own program folder, so the two histories can be compared.
  ASSERT_EQ(cli::RunCommandLine({u"--folder", other.path(), u"--no-open", u"--no-date", sources.File(u"a.jpg")}),
            cli::kAllConverted);
  const auto markers = [](const ScratchFolder& folder) {
    return testing::DecodeJpeg(testing::ReadBytes(Slashed(folder.path() + u"/2011_03_05_1432_07/a.jpg"))).markerCodes;
  };
  // The capture date is carried into the output as an APP1 segment after APP0. With --no-date only
  // APP0 remains.
  EXPECT_EQ(markers(program), (std::vector<int>{JPEG_APP0, JPEG_APP0 + 1}));
  EXPECT_EQ(markers(other), (std::vector<int>{JPEG_APP0}));
  EXPECT_EQ(TextOf(HistoryFilePath(program.path())), TextOf(HistoryFilePath(other.path())));
}

TEST(CommandLineOptions, UsageErrorsGiveTheHintOnce) {
  for (std::vector<std::u16string> bad :
       {std::vector<std::u16string>{u"--no-open=no", u"a.jpg"}, {u"--reset=false", u"a.jpg"},
        {u"--frobnicate", u"a.jpg"}, {u"--scale"}, {u"--outline-shadow", u"glow=1", u"a.jpg"}}) {
    ::testing::internal::CaptureStderr();
    // Each of these fails before any conversion. The message starts with the program name and
    // mentions --help exactly once.
    EXPECT_EQ(cli::RunCommandLine(bad), cli::kNotStarted);
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::size_t hints = 0;
    for (std::size_t at = err.find("--help"); at != std::string::npos; at = err.find("--help", at + 1)) ++hints;
    EXPECT_EQ(hints, 1u) << err;
    EXPECT_EQ(err.rfind("korvane-resize: ", 0), 0u) << err;
  }
  ::testing::internal::CaptureStdout();
  // --version prints the name and a three-part number and returns the same status as a full
  // success.
  EXPECT_EQ(cli::RunCommandLine({u"--version"}), cli::kAllConverted);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(out, std::regex("korvane-resize [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << out;
}

TEST(CommandLineOptions, ValuesByNameLabelOrIndex) {
  struct Case {
    std::vector<std::u16string> args;
    int OutputSettings::*field;
    int value;
  };
  const Case cases[] = {
      {{u"--scale", u"1/4"}, &OutputSettings::scale, 2},
      {{u"--scale=2"}, &OutputSettings::scale, 1},  // a denominator, not an index
      {{u"--scale", u"8"}, &OutputSettings::scale, 3},
      {{u"--scale", u"1"}, &OutputSettings::scale, 0},
      {{u"--color", u"Sepia2"}, &OutputSettings::colorMode, kColorSepia2},
      {{u"--color", u"セピアx2"}, &OutputSettings::colorMode, kColorSepia2},
      {{u"--color", u"16"}, &OutputSettings::colorMode, kColorGrayscale},
      {{u"--contrast", u"level6"}, &OutputSettings::contrast, kContrastLevel6},
      {{u"--blur", u"ぼけぼけ"}, &OutputSettings::blur, kBlurStrong},
      {{u"--rotate", u"ccw"}, &OutputSettings::rotation, kRotateCounterClockwise},
      {{u"--rotate", u"mirror"}, &OutputSettings::rotation, kFlipHorizontal},
      {{u"--quality", u"10"}, &OutputSettings::quality, 9},  // a value, not an index
      {{u"--quality", u"90"}, &OutputSettings::quality, 1},
      {{u"--effect", u"outline-shadow"}, &OutputSettings::specialEffect, kEffectOutlineShadow},
      {{u"--vignette", u"#00FF00,inner"}, &OutputSettings::vignetteShape, kShapeInnerEllipse},
  };
  for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    cli::CliOptions o;
    std::u16string error;
    ASSERT_TRUE(cli::ParseArguments(cases[i].args, &o, &error)) << "case " << i;
    OutputSettings s;
    for (const auto& change : o.changes) change(s);
    EXPECT_EQ(s.*cases[i].field, cases[i].value) << "case " << i;
  }

  cli::CliOptions o;
  std::u16string error;
  // The "--" ends the options, so "--odd name.jpg" after it is taken as a file.
  ASSERT_TRUE(cli::ParseArguments({u"--mono-color", u"0000ff", u"--vignette", u"123456,outer,thin",
                                   u"--outline-shadow", u"outline=white,shadow-level=200,outline-grouping=on",
                                   u"--view", u"compact", u"--no-date", u"--", u"--odd name.jpg"},
                                  &o, &error));
  OutputSettings s;
  for (const auto& change : o.changes) change(s);
  // 0000ff read red first is blue; stored blue first, that becomes 0xFF0000.
  EXPECT_EQ(s.monoColor, 0xFF0000u);    // red first on the command line, blue first stored
  cli::CliOptions hash;
  ASSERT_TRUE(cli::ParseArguments({u"--mono-color", u"#FF8000"}, &hash, &error));
  for (const auto& change : hash.changes) change(s);
  // "#FF8000" is accepted with a leading hash. Its bytes are swapped into 0x0080FF.
  EXPECT_EQ(s.monoColor, 0x0080FFu);
  EXPECT_EQ(s.vignetteRgb, 0x563412u);
  EXPECT_TRUE(s.vignetteOn);
  EXPECT_EQ(s.vignetteThickness, kThicknessThin);
  EXPECT_EQ(s.outlineShadow.outline, kFillWhite);
  EXPECT_EQ(s.outlineShadow.shadowLevel, 200);
  EXPECT_EQ(s.outlineShadow.outlineGrouping, 1);
  EXPECT_TRUE(s.compactView);
  EXPECT_EQ(s.captureDate, 0);
  EXPECT_EQ(o.files, std::vector<std::u16string>{u"--odd name.jpg"});

  // Rejected: a 1/3 scale, a scale or value that is missing, rotation 6, scales 0 and 3, qualities
  // 3 and 0, flags given a value, an unknown border shape, a shadow level of 300, and a five-digit
  // colour.
  for (std::vector<std::u16string> bad :
       {std::vector<std::u16string>{u"--scale", u"1/3"}, {u"--scale"}, {u"--rotate", u"6"},
        {u"--scale", u"0"}, {u"--scale", u"3"}, {u"--quality", u"3"}, {u"--quality", u"0"},
        {u"--no-open=no"}, {u"--no-date=yes"}, {u"--reset=false"}, {u"--help=yes"}, {u"--version=1"}, {u"--kernels=all"},
        {u"--vignette", u"white,round"}, {u"--outline-shadow", u"shadow-level=300"},
        {u"--mono-color", u"12345"}}) {
    cli::CliOptions bo;
    error.clear();
    EXPECT_FALSE(cli::ParseArguments(bad, &bo, &error)) << Utf16ToUtf8(bad[0]);
    EXPECT_FALSE(error.empty());
  }
}

// Each --outline-shadow key sets its own field and no other: the keys of the
// two layers are made from one list of the layer's fields.
TEST(CommandLineOptions, EveryOutlineShadowKeySetsItsOwnField) {
  cli::CliOptions o;
  std::u16string error;
  ASSERT_TRUE(cli::ParseArguments(
      {u"--outline-shadow",
       u"background=white,background-color=010203,outline=custom,outline-color=040506,outline-level=7,"
       u"outline-grouping=on,outline-smoothing=off,outline-before-blur=on,shadow=random-vivid,"
       u"shadow-color=08090a,shadow-level=11,shadow-grouping=off,shadow-smoothing=on,shadow-before-blur=off,"
       u"outline-under-shadow=on,shadow-takes-outline-color=on"},
      &o, &error))
      << Utf16ToUtf8(error);
  OutputSettings s;
  // Every key is set at once. Comparing the whole record then shows that no key wrote another
  // key's field.
  for (const auto& change : o.changes) change(s);
  // In the record's order; colours are red first on the command line.
  const OutlineShadowSettings want = {
      kFillWhite,       0x030201, 0,                    // background: choice, colour, random colour
      kFillCustom,      0x060504, 0, 7,  1, 0, 1,       // outline: the same, level and three flags
      kFillRandomVivid, 0x0A0908, 0, 11, 0, 1, 0,       // shadow
      1,                1};                             // outline under shadow, shadow takes its colour
  // Differs returning false means every field of the layers matches want.
  EXPECT_FALSE(s.outlineShadow.Differs(want));
}

TEST(CommandLineOptions, HelpNamesEveryOptionAndTheExitStatus) {
  // The help starts with the usage line. It names every option, the plain-kernel environment
  // variable, the colour forms, both text files and the exit status section.
  const std::u16string help = cli::HelpText();
  EXPECT_EQ(help.rfind(u"Usage: korvane-resize [OPTIONS] FILE...", 0), 0u);
  for (const char16_t* option :
       {u"--folder", u"--scale", u"--color", u"--mono-color", u"--contrast", u"--blur", u"--rotate",
        u"--vignette", u"--quality", u"--long-edge", u"--fit", u"--max-kb", u"--effect", u"--outline-shadow", u"--view", u"--jobs", u"--reset",
        u"--no-open", u"--no-date", u"--help", u"--version", u"--kernels", u"KORVANE_PLAIN_KERNELS", u"#RRGGBB", u"blue first",
        u"出力結果.txt", u"履歴.txt", u"Exit status"})
    EXPECT_TRUE(Has(help, option)) << "missing " << Utf16ToUtf8(option);
  EXPECT_EQ(cli::RunCommandLine({u"--help"}), cli::kAllConverted);
}

// --kernels: a heading, then a line for each kernel of the table that starts
// with the form its callers reach and ends with why; with the vector forms
// off, every line says plain.
TEST(CommandLineOptions, KernelsListsEveryKernelAndTheFormThatRuns) {
  // The listing is checked once with the vector forms on and once with them off.
  for (bool vector : {true, false}) {
    const testing::ScopedVectorForms forms(vector);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cli::RunCommandLine({u"--kernels"}), cli::kAllConverted);
    std::istringstream out(::testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    // The carriage return is cut from each line, so the check that the line ends with the reason
    // compares the reason alone.
    for (std::string line; std::getline(out, line);) lines.push_back(line.substr(0, line.find('\r')));
    const std::vector<simd::KernelState> kernels = simd::KernelStates();
    // One heading line, then one line for each kernel in the order KernelStates returns them.
    ASSERT_EQ(lines.size(), kernels.size() + 1);
    for (std::size_t i = 0; i < kernels.size(); ++i) {
      const simd::KernelState& k = kernels[i];
      const std::string& line = lines[i + 1];
      const std::string form = k.form == simd::Form::kVector ? "vector " : "plain ";
      const std::string why = simd::ReasonText(k.reason);
      EXPECT_EQ(line.rfind(form, 0), 0u) << line;
      EXPECT_TRUE(vector || form == "plain ") << line;
      // The kernel's name and its source file each stand between double spaces.
      EXPECT_NE(line.find(std::string("  ") + k.text.name + "  "), std::string::npos) << line;
      EXPECT_NE(line.find(std::string("  ") + k.file + "  "), std::string::npos) << line;
      EXPECT_EQ(line.substr(line.size() - why.size()), why) << line;
    }
  }
}

}  // namespace
}  // namespace korvane
