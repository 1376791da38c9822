// The report writer: a word-processing document built call by call, with an appendix of
// bookmarked entries, tables and charts embedded with their data workbooks.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "office/chart_xml.h"
#include "office/package_manager.h"
#include "office/tabulon.h"

namespace tabulon {

class CZNQOfficeManager : public IZNQOfficeManager,
                          public CZNQAPIBaseClass<CZNQOfficeManager>,
                          public boost::enable_shared_from_this<CZNQOfficeManager> {
 public:
  CZNQOfficeManager();
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQOfficeManager, IZNQUnknown>(request); }
  bool Save(void* unused, const wchar_t* path) override;
  void AddText(const wchar_t* text, bool toAppendix) override;
  bool NewParagraph() override;
  void AddStyledParagraph(const wchar_t* text, int style) override;
  bool BeginTable(int columns) override;
  void EndTable() override;
  void SetCellLineCount(int lines) override;
  void AddHyperlink(const wchar_t* prefix, const wchar_t* linkText) override;
  void SetAppendixOnly(bool on) override { appendixOnly_ = on; }
  void BeginAppendixEntry(const wchar_t* title, const wchar_t* linkText) override;
  void PushHeading(const wchar_t* text, int style) override;
  void AddChart(const wchar_t* title, const std::vector<std::wstring>& axisTitles, const std::vector<double>& x,
                const std::vector<double>& y, int unitRange) override;
  void EnableLinks() override { links_ = true; }
  void DisableLinks() override { links_ = false; }
  void ClearMarkers() override {}
  bool FindMarker(const wchar_t* marker, bool now) override;
  bool Open(const wchar_t* templatePath, const wchar_t* outputPath) override;
  std::wstring LastError() const override { return lastError_; }

  /// The bookmark name of a text: one name per distinct text (letter case counts) for the whole
  /// document, 32 upper-case hexadecimal digits of a new GUID.
  std::string BookmarkName(const std::wstring& text);
  /// A node's text for matching: the text of every child of every child, in document order.
  static std::wstring MatchText(pugi::xml_node node);

 private:
  struct AppendixEntry {
    std::wstring name;
    std::vector<pugi::xml_node> paragraphs;  // children of the holding document
    std::vector<std::wstring> headingTexts;
    std::vector<int> headingStyles;
  };

  void Reset();
  pugi::xml_node Place(const char* name);
  pugi::xml_node Paragraph(pugi::xml_node parent, bool styled, int style);
  void RunText(pugi::xml_node paragraph, const std::wstring& text, int characterStyle = 0, bool atMarker = true);
  bool IntoMarkerParagraph(pugi::xml_node node) const;
  void EraseMarker(pugi::xml_node paragraph, const std::wstring& marker);
  pugi::xml_node Caption(pugi::xml_node parent, const std::wstring& text, int style);
  void Hyperlink(pugi::xml_node paragraph, const std::wstring& prefix, const std::wstring& text);
  bool CellText(const wchar_t* text);
  bool CreateParagraph(bool placed);
  bool AddRunText(const std::wstring& text, bool atMarker = true);
  void WriteAppendix();
  AppendixEntry* TakeNextEntry(std::vector<std::wstring>& path);
  void WriteChart(int number);
  bool Fail(std::wstring why);

  std::unique_ptr<CPackage> package_;
  std::string documentPart_;
  std::string templateBody_;  // the body of the template as it was read, as XML text
  pugi::xml_document document_;
  pugi::xml_document held_;  // detached appendix paragraphs
  pugi::xml_document unplaced_;  // paragraphs of appendix-only mode, placed nowhere
  pugi::xml_node run_;  // the run the next text goes into
  pugi::xml_node body_, insertBefore_;
  // A marker inside a template sentence: new blocks join the marker's paragraph, and the first
  // text after the search goes into the marker's text node where the marker stood.
  bool inlineMarker_ = false;
  int markerPosition_ = -1;
  pugi::xml_node markerText_;
  std::filesystem::path outputPath_;
  std::wstring lastError_;
  bool appendixOnly_ = false, links_ = false, tableMode_ = false;
  bool stylePending_ = false;
  int pendingStyle_ = 0;
  std::wstring entryTitle_;
  std::vector<std::wstring> headingTexts_;
  std::vector<int> headingStyles_;
  std::list<AppendixEntry> entries_;
  std::vector<std::string> bookmarkNames_;
  std::vector<std::wstring> bookmarkTexts_;
  int bookmarkId_ = 0;
  pugi::xml_node table_, row_, cell_;
  int cellLinesTotal_ = 0, cellLinesLeft_ = 0, columns_ = 0, column_ = 0;
  static constexpr int kTableWidth = 9570;
  // Report charts, numbered from 0 in the order they were added; they outlive a new Open.
  std::vector<SExcelChart> charts_;
  int nextAxisId_ = 1;
  int chartCount_ = 0;  // chart parts of the document
  unsigned drawingId_ = 0;
};

}  // namespace tabulon
