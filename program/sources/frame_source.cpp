#include "sources/frame_source.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/failure.h"
#include "base/file_path.h"
#include "files/picture_file.h"
#include "files/video_kind.h"
#include "sources/captured_frames.h"
#include "sources/picture_folder.h"
#include "sources/picture_frames.h"

namespace fisheye_calibration::program {
namespace fs = std::filesystem;
namespace {

bool isIndex(const std::string& text) {
  return !text.empty() && text.size() <= 4 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

SourceKind sourceKind(const std::string& text) {
  const fs::path path = pathOf(text);
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status)) {
    return SourceKind::kFolder;
  }
  if (fs::is_character_file(status)) {
    return SourceKind::kDevice;
  }
  if (fs::is_regular_file(status)) {
    return hasVideoName(path) && !isPicture(path) ? SourceKind::kVideo : SourceKind::kPicture;
  }
  if (text.find("://") != std::string::npos) {
    return SourceKind::kStream;
  }
  if (!fs::exists(status) && (isIndex(text) || text.starts_with("/dev/video"))) {
    return SourceKind::kDevice;
  }
  return hasVideoName(path) ? SourceKind::kVideo : SourceKind::kPicture;
}

std::string sourceName(const std::string& text) {
  if (sourceKind(text) != SourceKind::kStream) {
    return text;
  }
  // RFC 3986: scheme://user:password@host/path
  const std::size_t authority = text.find("://") + 3;
  const std::size_t end = std::min(text.find_first_of("/?#", authority), text.size());
  const std::size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < authority) {
    return text;
  }
  return text.substr(0, authority) + "***" + text.substr(at);
}

bool isEndless(SourceKind kind) {
  return kind == SourceKind::kDevice || kind == SourceKind::kStream;
}

std::unique_ptr<FrameSource> openSource(const std::string& text) {
  const SourceKind kind = sourceKind(text);
  const fs::path path = pathOf(text);
  std::error_code error;
  switch (kind) {
    case SourceKind::kDevice:
      return openDevice(text);
    case SourceKind::kStream:
      return openStream(text);
    case SourceKind::kFolder:
      return std::make_unique<PictureFrames>(kind, picturesIn(path).pictures);
    case SourceKind::kVideo:
    case SourceKind::kPicture:
      break;
  }
  if (!fs::exists(path, error)) {
    failBadInput(text + ": there is no such file or folder");
  }
  if (kind == SourceKind::kVideo) {
    return openVideo(text);
  }
  if (!isPicture(path) && !hasPictureName(path)) {
    failBadInput(text + ": neither a picture nor a video that can be read");
  }
  return std::make_unique<PictureFrames>(kind, std::vector<fs::path>{path});
}

}  // namespace fisheye_calibration::program
