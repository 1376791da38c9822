// Writing a recorded animation to a file: an animated GIF, an AVI video (MPEG-4 part 2), or a
// numbered picture sequence. The file appears whole under its name or not at all: the frames
// are encoded into a temporary beside it that replaces the target only when complete.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

namespace standin::animation {

/// Output format codes of the recording settings.
enum class OutputFormat { Bmp = 0, Jpg = 1, Avi = 2, Gif = 3, Png = 4 };

/// The file extension of a format code, without the dot ("bmp" for unknown codes).
const char* ExtensionOf(int format);

/// Writes the frames (all of one size) at `fps` frames per second to `target` in the format
/// (GIF, AVI) or, for the picture formats, as "<stem>_0000.<ext>", "<stem>_0001.<ext>" ...
/// beside it. False with `error` set when nothing usable was written; no partial file is left
/// under the target's name. fps must be positive.
bool WriteRecording(const std::filesystem::path& target, int format, const std::vector<QImage>& frames, int fps,
                    std::string* error);

}  // namespace standin::animation
