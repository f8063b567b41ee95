#include "sources/frame_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "base/failure.h"
#include "program/support/run_program.h"

namespace fisheye_calibration::program {
namespace {

using testing::ElementsAre;

// Names and faults of all frames.
std::vector<std::string> told(FrameSource& source) {
  std::vector<std::string> lines;
  while (const auto frame = source.next()) {
    EXPECT_EQ(frame->picture.empty(), !frame->fault.empty()) << frame->name;
    lines.push_back(std::filesystem::path(frame->name).filename().string() +
                    (frame->fault.empty() ? "" : ": " + frame->fault));
  }
  return lines;
}

std::string refusal(const std::string& text) {
  try {
    openSource(text);
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), kExitBadInput);
    return failure.what();
  }
  return "opened";
}

class FrameSourceTest : public testing::Test {
 protected:
  std::string writePicture(const std::string& name, const cv::Mat& picture) const {
    const std::string path = folder.file(name);
    EXPECT_TRUE(cv::imwrite(path, picture));
    return path;
  }

  support::TemporaryFolder folder;
};

TEST_F(FrameSourceTest, APictureIsOneFrame) {
  const std::string path = writePicture("a.png", cv::Mat(6, 8, CV_8UC3, cv::Scalar(1, 2, 3)));
  const auto source = openSource(path);
  EXPECT_EQ(source->kind(), SourceKind::kPicture);
  EXPECT_EQ(source->count(), 1);
  EXPECT_EQ(source->rate(), 0);
  EXPECT_EQ(source->codec(), "");
  const auto frame = source->next();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->name, path);
  EXPECT_EQ(frame->fault, "");
  EXPECT_EQ(frame->notes, "");
  ASSERT_EQ(frame->picture.type(), CV_8UC3);
  EXPECT_EQ(frame->picture.at<cv::Vec3b>(5, 7), cv::Vec3b(1, 2, 3));
  EXPECT_FALSE(source->next());
  EXPECT_FALSE(source->next());
}

TEST_F(FrameSourceTest, SixteenBitsAreScaledAndNoted) {
  const std::string path = writePicture("a.png", cv::Mat(6, 8, CV_16UC1, cv::Scalar(1023)));
  const auto frame = openSource(path)->next();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->picture.type(), CV_8UC1);
  EXPECT_EQ(frame->picture.at<unsigned char>(0, 0), 255);
  EXPECT_EQ(frame->notes, "note: " + path +
                              ": 16 bits a pixel with values up to 1023, read as a picture of 10 "
                              "bits\n");
}

TEST_F(FrameSourceTest, AFolderYieldsItsPicturesInTheOrderOfTheirNames) {
  for (const char* name : {"f10.png", "f2.png", "f1.png"}) {
    writePicture(name, cv::Mat(6, 8, CV_8UC1, cv::Scalar(50)));
  }
  writeFile(folder, "notes.txt", "no picture");
  std::filesystem::create_directory(folder.file("f3.png"));
  const auto source = openSource(folder.file("."));
  EXPECT_EQ(source->kind(), SourceKind::kFolder);
  EXPECT_EQ(source->count(), 3);
  EXPECT_THAT(told(*source), ElementsAre("f1.png", "f2.png", "f10.png"));
}

TEST_F(FrameSourceTest, ABrokenPictureInAFolderIsNamedAndTheRestGoesOn) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    writePicture(name, cv::Mat(60, 80, CV_8UC1, cv::Scalar(50)));
  }
  std::filesystem::resize_file(folder.file("b.jpg"),
                               std::filesystem::file_size(folder.file("b.jpg")) / 2);
  writeFile(folder, "d.png", "no picture");
  const auto source = openSource(folder.file("."));
  EXPECT_EQ(source->count(), 4);
  EXPECT_THAT(told(*source), ElementsAre("a.jpg", "b.jpg: the file ends before the picture does",
                                         "c.jpg", "d.png: not a picture that can be read"));
}

TEST_F(FrameSourceTest, WhatIsNoSourceIsRefused) {
  std::filesystem::create_directory(folder.file("empty"));
  EXPECT_EQ(refusal(folder.file("empty")),
            folder.file("empty") + ": there is no picture in this folder");
  for (const char* name : {"none.png", "none.avi", "none"}) {
    EXPECT_EQ(refusal(folder.file(name)), folder.file(name) + ": there is no such file or folder");
  }
  const std::string text = writeFile(folder, "notes.txt", "A line of text.\n");
  EXPECT_EQ(refusal(text), text + ": neither a picture nor a video that can be read");
  const std::string video = writeFile(folder, "text.avi", "A line of text.\n");
  EXPECT_EQ(refusal(video),
            video +
                ": not a video that can be read here; it may be damaged or cut off, or its codec "
                "is missing");
}

TEST_F(FrameSourceTest, DevicesAndStreamsThatAreNotThereAreRefused) {
  EXPECT_EQ(refusal("9871"),
            "9871: no camera can be opened there; is it connected, and not in use?");
  EXPECT_EQ(refusal("http://127.0.0.1:9/stream.mjpg"),
            "http://127.0.0.1:9/stream.mjpg: no stream can be opened there");
}

TEST_F(FrameSourceTest, NamesAndPasswordsInAddressesAreNotShown) {
  EXPECT_EQ(sourceName("rtsp://me:secret@camera/1"), "rtsp://***@camera/1");
  EXPECT_EQ(sourceName("rtsp://me@camera:554"), "rtsp://***@camera:554");
  EXPECT_EQ(sourceName("rtsp://me:se@cret@camera/a@b"), "rtsp://***@camera/a@b");
  EXPECT_EQ(sourceName("http://camera/a@b?c@d"), "http://camera/a@b?c@d");
  EXPECT_EQ(sourceName("http://"), "http://");
  EXPECT_EQ(sourceName("me@home.png"), "me@home.png");
  EXPECT_EQ(refusal("http://me:secret@127.0.0.1:9/stream.mjpg"),
            "http://***@127.0.0.1:9/stream.mjpg: no stream can be opened there");
}

TEST_F(FrameSourceTest, KindsAreToldByWhatIsThereAndByTheName) {
  EXPECT_EQ(sourceKind("0"), SourceKind::kDevice);
  EXPECT_EQ(sourceKind("/dev/video87"), SourceKind::kDevice);
  EXPECT_EQ(sourceKind("rtsp://camera/1"), SourceKind::kStream);
  EXPECT_EQ(sourceKind(folder.file("none.MP4")), SourceKind::kVideo);
  EXPECT_EQ(sourceKind(folder.file("none.png")), SourceKind::kPicture);
  EXPECT_EQ(sourceKind(folder.file(".")), SourceKind::kFolder);
  // A picture with a video's name is still a picture.
  const std::string picture = writePicture("a.png", cv::Mat(6, 8, CV_8UC1, cv::Scalar(50)));
  std::filesystem::rename(picture, folder.file("a.avi"));
  EXPECT_EQ(sourceKind(folder.file("a.avi")), SourceKind::kPicture);
}

}  // namespace
}  // namespace fisheye_calibration::program
