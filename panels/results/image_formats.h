// The export formats of the save panels (pictures and 3D scenes): their commands, pictures,
// extensions and names; which of them the product offers; the file-dialog filter in the order
// the user sees them; and the normalisation of a typed file name.
#pragma once

#include <string>
#include <vector>

#include "platform/host/image_export.h"
#include "platform/znq/znq_string.h"

/// Whether the product offers the format (false without the product's functions).
bool IsImageFormatSupported(int format);
int GetImageFormatCommand(int format);
int GetImageFormatFromCommand(int command);
bool IsImageFormatCommand(int command);
CZNQString GetImageFormatBitmapName(int format);
const wchar_t* GetImageFormatExtension(int format);
CZNQString GetImageFormatDisplayName(int format);
/// Scene formats (2, 3, 4, 7, 9) cannot show themselves as a picture.
bool IsSceneFormat(int format);
/// The text of an image size kind 0..5; empty for another.
CZNQString GetImageSizeKindText(int kind);
/// The formats the user sees, in list order (JPEG first, GIF last), the refused ones left out.
std::vector<int> SupportedExportFormats();
/// "name (*.ext)|*.ext|" for each supported format in list order, then "|".
std::wstring BuildExportFilter();
/// Cleans the typed name and gives it the target extension; the path becomes the old path's
/// folder joined with the name.
void NormalizeExportFileName(CZNQString& path, CZNQString& name, const wchar_t* extension);
/// The record a save starts from before the exporter fills it.
ImageExportSettings DefaultExportSettings();
