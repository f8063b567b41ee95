// correct from the outside, with pictures taken by a known camera.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "program/support/run_program.h"
#include "program/support/sample_record.h"
#include "program/support/synthetic_target.h"

namespace fisheye_calibration::program {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The camera of sampleRecord(): 170 above the bed, straight over (120, 90).
SyntheticCamera overheadCamera() {
  return {.R = {1, 0, 0, 0, 1, 0, 0, 0, 1}, .T = {-120, -90, 170}};
}

class CorrectCommand : public testing::Test {
 protected:
  void SetUp() override {
    SaveCalibrationParam(camera.c_str(), sampleRecord());
    ASSERT_TRUE(cv::imwrite(frame, drawTarget(overheadCamera(), SyntheticTarget{})));
  }

  Outcome correct(const std::vector<std::string>& further) const {
    std::vector<std::string> arguments = {"correct", "--camera", camera};
    arguments.insert(arguments.end(), further.begin(), further.end());
    return runProgram(arguments);
  }

  support::TemporaryFolder folder;
  std::string camera = folder.file("camera.ini");
  std::string frame = folder.file("frame.png");
  std::string top = folder.file("top.png");
};

TEST_F(CorrectCommand, TheViewShowsTheTargetInPlace) {
  const Outcome run = correct({frame, "-o", top, "--mask", folder.file("mask.png")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const cv::Mat view = cv::imread(top, cv::IMREAD_UNCHANGED);
  ASSERT_EQ(view.type(), CV_8UC1);
  ASSERT_EQ(view.size(), cv::Size(960, 720));
  // 300/170 px per unit around (480, 360) = bed (120, 90): the middles of squares, which are dark
  // where column + row is even.
  for (const auto& [column, row] : {std::pair(0, 0), {1, 0}, {3, 3}, {4, 3}, {7, 5}, {6, 5}}) {
    const int x = static_cast<int>(480 + (30 * column + 15 - 120) * 300 / 170.0);
    const int y = static_cast<int>(360 + (30 * row + 15 - 90) * 300 / 170.0);
    const bool dark = (column + row) % 2 == 0;
    EXPECT_EQ(view.at<unsigned char>(y, x) < 128, dark) << column << " " << row;
  }
  const cv::Mat mask = cv::imread(folder.file("mask.png"), cv::IMREAD_UNCHANGED);
  ASSERT_EQ(mask.size(), view.size());
  EXPECT_EQ(mask.at<unsigned char>(360, 480), 0);
}

TEST_F(CorrectCommand, TheMaskMarksWhatTheFrameDoesNotShow) {
  // The view's corner lies at tan theta = 1250/800, theta = 1.0, so about 770 px from the frame's
  // centre, and the frame ends at 600.
  FishEyeCalibrationParam narrow = sampleRecord();
  narrow.fx = narrow.fy = 800;
  SaveCalibrationParam(camera.c_str(), narrow);
  const Outcome run =
      correct({frame, "-o", top, "--size", "2000x1500", "--mask", folder.file("mask.png")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const cv::Mat mask = cv::imread(folder.file("mask.png"), cv::IMREAD_UNCHANGED);
  ASSERT_EQ(mask.size(), cv::Size(2000, 1500));
  EXPECT_EQ(mask.at<unsigned char>(0, 0), 255);
  EXPECT_EQ(mask.at<unsigned char>(750, 1000), 0);
}

TEST_F(CorrectCommand, TheGridIsDrawnAtItsPositionsOnTheBed) {
  cv::Mat colour;
  colour = cv::Mat(720, 960, CV_8UC3, cv::Scalar(100, 100, 100));
  ASSERT_TRUE(cv::imwrite(folder.file("grey.bmp"), colour));
  ASSERT_EQ(correct({folder.file("grey.bmp"), "-o", top, "--grid", "40"}).exitCode, 0);
  const cv::Mat view = cv::imread(top, cv::IMREAD_UNCHANGED);
  ASSERT_EQ(view.type(), CV_8UC3);
  // Xw = 120 at column 480, Xw = 160 at 480 + 40 * 300/170 = 550.6; halfway there is no line.
  const auto red = [&](int x) { return view.at<cv::Vec3b>(400, x)[2]; };
  EXPECT_GT(red(480), 200);
  EXPECT_GT(std::max(red(550), red(551)), 150);
  EXPECT_EQ(red(515), 100);
}

TEST_F(CorrectCommand, AFolderOfFramesGivesAFolderOfViews) {
  const support::TemporaryFolder frames;
  std::filesystem::copy_file(frame, frames.file("a.png"));
  ASSERT_TRUE(cv::imwrite(frames.file("b.jpg"), cv::imread(frame)));
  writeFile(frames, "notes.txt", "no picture");
  const std::string views = folder.file("views");
  const Outcome run = correct({std::filesystem::path(frames.file("a.png")).parent_path().string(),
                               "-o", views, "--mask", folder.file("mask.png")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(cv::imread(views + "/a.png", cv::IMREAD_UNCHANGED).channels(), 1);
  EXPECT_EQ(cv::imread(views + "/b.jpg", cv::IMREAD_UNCHANGED).channels(), 3);
  EXPECT_TRUE(std::filesystem::exists(folder.file("mask.png")));
  EXPECT_THAT(run.out, HasSubstr("2 of 2 frames corrected"));
  EXPECT_THAT(run.out, HasSubstr("frames per second"));
  EXPECT_THAT(run.err, HasSubstr("not pictures: notes.txt"));
  EXPECT_THAT(run.err, Not(HasSubstr("2/2"))) << "a progress bar in a file";
}

TEST_F(CorrectCommand, ABadFrameAmongManyIsReportedAndTheRestAreCorrected) {
  const std::string bad = writeFile(folder, "bad.png", "not a picture");
  const Outcome run = correct({bad, frame, "-o", folder.file("views")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, HasSubstr("bad.png: not a picture"));
  EXPECT_TRUE(std::filesystem::exists(folder.file("views") + "/frame.png"));
  EXPECT_FALSE(std::filesystem::exists(folder.file("views") + "/bad.png"));
}

TEST_F(CorrectCommand, AnImpossibleCameraIsRefusedUnlessForced) {
  FishEyeCalibrationParam impossible = sampleRecord();
  impossible.Pixel = 0;
  SaveCalibrationParam(camera.c_str(), impossible);
  const Outcome refused = correct({frame, "-o", top});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_THAT(refused.err, HasSubstr("Pixel must be greater than 0"));
  EXPECT_FALSE(std::filesystem::exists(top));
  EXPECT_EQ(correct({frame, "-o", top, "--force"}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(top));
}

TEST_F(CorrectCommand, ASizeThatTheCameraWasNotCalibratedForIsRefusedUnlessForced) {
  FishEyeCalibrationParam param = sampleRecord();
  param.p1 = 1.1;  // leaves the centre of 960 x 720 in place
  param.ImageDx = -48;
  SaveCalibrationParam(camera.c_str(), param);
  const Outcome refused = correct({frame, "-o", top, "--size", "1160x720"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_THAT(refused.err, HasSubstr("not made for a view of 1160x720"));
  EXPECT_FALSE(std::filesystem::exists(top));
  EXPECT_EQ(correct({frame, "-o", top}).exitCode, 0);
  EXPECT_EQ(correct({frame, "-o", top, "--size", "1160x720", "--force"}).exitCode, 0);
}

TEST_F(CorrectCommand, AFolderWithAFileThatCannotBeReadNamesItAndFails) {
  const support::TemporaryFolder frames;
  std::filesystem::copy_file(frame, frames.file("a.png"));
  writeFile(frames, "b.png", "");
  writeFile(frames, "c.jpg", "no picture");
  const Outcome run = correct({frames.path().string(), "-o", folder.file("views")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, HasSubstr("b.png: not a picture"));
  EXPECT_THAT(run.err, HasSubstr("c.jpg: not a picture"));
  EXPECT_THAT(run.out, HasSubstr("1 of 3 frames corrected"));
}

TEST_F(CorrectCommand, ALinkToNothingInAFolderIsNamed) {
  const support::TemporaryFolder frames;
  std::filesystem::copy_file(frame, frames.file("a.png"));
  std::error_code error;
  std::filesystem::create_symlink(frames.file("nowhere.png"), frames.file("b.png"), error);
  if (error) {
    GTEST_SKIP() << "no links here: " << error.message();
  }
  const Outcome run = correct({frames.path().string(), "-o", folder.file("views")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, HasSubstr("b.png: "));
  EXPECT_THAT(run.out, HasSubstr("1 of 2 frames corrected"));
}

TEST_F(CorrectCommand, FramesOfExtremeShapesAreReportedByName) {
  for (const cv::Size& size : {cv::Size(1, 1), {20000, 2}, {2, 20000}}) {
    const std::string extreme = folder.file("extreme.png");
    ASSERT_TRUE(cv::imwrite(extreme, cv::Mat(size, CV_8UC1, cv::Scalar(200))));
    const Outcome run = correct({extreme, "-o", top, "--force"});
    EXPECT_EQ(run.exitCode, 1) << size;
    EXPECT_THAT(run.err, HasSubstr("extreme.png: ")) << size;
    EXPECT_THAT(run.err, Not(HasSubstr("OpenCV"))) << size;
  }
}

TEST_F(CorrectCommand, ABlackFrameIsReported) {
  const std::string black = folder.file("black.png");
  ASSERT_TRUE(cv::imwrite(black, cv::Mat(720, 960, CV_8UC1, cv::Scalar(0))));
  const Outcome run = correct({black, "-o", top});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, HasSubstr("black.png: the library could not correct the frame"));
  EXPECT_FALSE(std::filesystem::exists(top));
}

TEST_F(CorrectCommand, BadInputIsRefusedAndNothingIsWritten) {
  const std::vector<std::vector<std::string>> wrong = {
      {frame, "-o", frame},
      {frame, "-o", top, "--size", "0x4"},
      {frame, "-o", top, "--grid", "-1"},
      {frame, "-o", top, "--grid", "0.1"},
      {frame, "-o", top, "--mask", top},
      {frame, "-o", folder.file("top.doc")},
      {folder.file("none.png"), "-o", top},
      {frame, frame, "-o", folder.file("views")},
  };
  for (const auto& arguments : wrong) {
    EXPECT_EQ(correct(arguments).exitCode, 2) << testing::PrintToString(arguments);
  }
  EXPECT_EQ(runProgram({"correct", "--camera", folder.file("none.ini"), frame, "-o", top}).exitCode,
            2);
  EXPECT_THAT(namesIn(folder), ElementsAre("camera.ini", "frame.png"));
}

TEST_F(CorrectCommand, PasswordsOfStreamsAreNotShown) {
  const Outcome run = runProgram({"correct", "--camera", camera, "rtsp://me:secret@camera/1",
                                  "b.png", "-o", folder.file("views")});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.err,
              testing::StartsWith("rtsp://***@camera/1: a video, device or stream goes alone"));
}

}  // namespace
}  // namespace fisheye_calibration::program
