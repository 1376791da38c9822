// Frames, control bars, views and documents: an SDI frame with a toolbar, a status bar with
// indicators and one view, documents read and written through archives (saving goes to a
// temporary file in the target's folder that then replaces the target), and the template
// that ties a document class to its frame and view classes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/mfc/ctrls.h"
#include "platform/mfc/dialog.h"

namespace mfc {

class CDocument;
class CView;
class CDocTemplate;

struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
};

// ---- Files and archives ----
class CFile {
 public:
  enum OpenFlags : unsigned { modeRead = 0, modeWrite = 1, modeCreate = 0x1000 };
  CFile() = default;
  ~CFile() { Close(); }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  BOOL Open(const wchar_t* path, unsigned flags);
  /// Takes an open stream (closed by Close).
  void Attach(std::FILE* f, const wchar_t* path) {
    Close();
    f_ = f;
    path_ = path;
  }
  void Close();
  /// Bytes read (fewer at the end of the file).
  UINT Read(void* buf, UINT n);
  /// Throws CFileException when the bytes cannot be written.
  void Write(const void* buf, UINT n);
  /// Writes the file's buffers to the disk; throws on failure.
  void Flush();
  const CString& GetFilePath() const { return path_; }

 private:
  std::FILE* f_ = nullptr;
  CString path_;
};

/// A binary archive over a file: numbers little-endian, strings with a length prefix.
class CArchive {
 public:
  enum Mode { store = 0, load = 1 };
  CArchive(CFile* file, Mode mode) : file_(file), mode_(mode) {}
  BOOL IsStoring() const { return mode_ == store; }
  BOOL IsLoading() const { return mode_ == load; }
  CFile* GetFile() const { return file_; }
  CArchive& operator<<(std::int32_t v) { return Put(&v, 4); }
  CArchive& operator<<(std::uint32_t v) { return Put(&v, 4); }
  CArchive& operator<<(std::uint16_t v) { return Put(&v, 2); }
  CArchive& operator<<(std::uint8_t v) { return Put(&v, 1); }
  CArchive& operator<<(double v) { return Put(&v, 8); }
  CArchive& operator<<(const CString& s);
  CArchive& operator>>(std::int32_t& v) { return Get(&v, 4); }
  CArchive& operator>>(std::uint32_t& v) { return Get(&v, 4); }
  CArchive& operator>>(std::uint16_t& v) { return Get(&v, 2); }
  CArchive& operator>>(std::uint8_t& v) { return Get(&v, 1); }
  CArchive& operator>>(double& v) { return Get(&v, 8); }
  CArchive& operator>>(CString& s);
  void Write(const void* p, UINT n) { Put(p, n); }
  /// Reads exactly n bytes or throws CArchiveException(endOfFile).
  void Read(void* p, UINT n) { Get(p, n); }
  /// Writes an object (null allowed) with its class: the first object of a class carries the
  /// class's name and schema, later ones a tag; an object written before is a reference to it.
  void WriteObject(const CObject* obj);
  /// Reads what WriteObject wrote; the object must be of expected (or a class derived from it).
  /// Unknown or mismatched classes, schemas and tags throw CArchiveException: damaged data
  /// never make an object of the wrong class. A read that throws leaves nothing behind: every
  /// object it made (inside the object too) is freed, once. Objects read may be shared (a
  /// reference is the object read before), so their destructors must not free what they hold
  /// from an archive.
  CObject* ReadObject(const CRuntimeClass* expected);
  /// How many objects this archive has read so far, for DiscardObjectsSince.
  std::size_t LoadMark() const { return loaded_.size(); }
  /// Frees every object read since mark, each once, and forgets it: a later reference to one
  /// is refused. For a container whose read failed after some of its items had been read.
  void DiscardObjectsSince(std::size_t mark);

 private:
  std::vector<const void*> stored_;     // written classes and objects, by index (1-based)
  std::vector<std::pair<bool, const void*>> loaded_;  // read: (is a class, pointer), by index
  CArchive& Put(const void* p, UINT n);
  CArchive& Get(void* p, UINT n);
  CFile* file_;
  Mode mode_;
};

inline CArchive& operator<<(CArchive& ar, const CObject* obj) {
  ar.WriteObject(obj);
  return ar;
}
template <class T>
CArchive& operator>>(CArchive& ar, T*& obj) {
  obj = static_cast<T*>(ar.ReadObject(RUNTIME_CLASS(T)));
  return ar;
}

/// A list of objects that writes and reads its elements through an archive. It does not own
/// them, except what Serialize reads (freed by DeleteAll). A read that fails frees every object
/// it made, each once (not the objects read before that it refers to), and leaves the list as it
/// was.
class CObList : public CObject {
  DECLARE_SERIAL(CObList)

 public:
  void AddTail(CObject* o) { items_.push_back(o); }
  int GetCount() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  CObject* GetAt(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  CObject* GetHead() const { return items_.front(); }
  CObject* GetTail() const { return items_.back(); }
  void RemoveAll() { items_.clear(); }
  /// Deletes every element (each once, though it may appear several times) and empties the list.
  void DeleteAll();
  void Serialize(CArchive& ar) override;

 private:
  std::vector<CObject*> items_;
};

// ---- Command UI of bars ----
class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)

 public:
  /// Updates the bar's items against target (the owning frame).
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL bDisableIfNoHndler) = 0;

 protected:
  /// While the target is disabled (a modal loop owns it) the bar keeps its states: its
  /// buttons are not updated until the target is enabled again.
  void OnIdleUpdateCmdUI(BOOL bDisableIfNoHndler) override;
  CFrameWnd* UpdateTarget() const;
};

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)

 public:
  BOOL CreateEx(CWnd* parent, DWORD ctrl_style = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE | CCS_TOP,
                UINT id = AFX_IDW_TOOLBAR);
  /// The buttons, by command id (ID_SEPARATOR: a separator); image i for the i-th button.
  BOOL SetButtons(const UINT* ids, int count);
  /// Gives the button at index a text (it then sizes itself to its image and text).
  BOOL SetButtonText(int index, const wchar_t* text);
  int CommandToIndex(UINT id) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)); }
  UINT GetItemID(int index) const;
  int GetCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
  void OnUpdateCmdUI(CFrameWnd* target, BOOL bDisableIfNoHndler) override;
};

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)

 public:
  MFC_HIDE_WINDOW_CLASS_CREATE
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CCS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  /// One pane per id; pane texts are the ids' strings (ID_SEPARATOR: an empty stretching pane).
  BOOL SetIndicators(const UINT* ids, int count);
  BOOL SetPaneText(int index, const wchar_t* text);
  /// The pane's id and width in pixels (style is kept for callers; panes have no styles here).
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  CString GetPaneText(int index) const;
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const { return index >= 0 && index < static_cast<int>(ids_.size()) ? ids_[static_cast<std::size_t>(index)] : 0; }
  void OnUpdateCmdUI(CFrameWnd* target, BOOL bDisableIfNoHndler) override;
  /// Recomputes the pane widths for the bar's width.
  void Layout();

 private:
  std::vector<UINT> ids_;
  std::vector<CString> texts_;  // the indicators' own texts (shown while enabled)
  std::vector<int> widths_;
};

// ---- Frames and views ----
class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  BOOL IsFrameWnd() const override { return TRUE; }
  MFC_HIDE_WINDOW_CLASS_CREATE
  BOOL Create(const wchar_t* cls, const wchar_t* title, DWORD style = WS_OVERLAPPEDWINDOW,
              const RECT& rect = CRect(0, 0, 640, 480), CWnd* parent = nullptr, const wchar_t* menu = nullptr,
              DWORD exstyle = 0, CCreateContext* context = nullptr);
  /// Creates the frame with the title string and menu of resource id.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  /// Places the toolbar on top, the status bar at the bottom and the view in between.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  virtual BOOL OnCreateClient(CREATESTRUCTW* cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  CView* GetActiveView() const { return active_view_; }
  void SetActiveView(CView* view) { active_view_ = view; }
  CDocument* GetActiveDocument() const;
  /// Commands go to the active view (and its document), then the frame, then the application.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void InitialUpdateFrame(CDocument* doc, BOOL bMakeVisible);
  HMENU m_hMenuDefault = nullptr;
  ~CFrameWnd() override;
  /// The template that made the frame (it forgets the frame when the frame goes).
  class CSingleDocTemplate* m_pTemplateOwner = nullptr;

 protected:
  int OnCreate(CREATESTRUCTW* cs);
  void OnSize(UINT type, int cx, int cy);
  /// Updates a popup's items through the command routing; items a handler removes are
  /// accounted for, so the item after a removed one is still updated.
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL sys);
  void PostNcDestroy() override { delete this; }
  CView* active_view_ = nullptr;
  CCreateContext* pending_context_ = nullptr;
  DECLARE_MESSAGE_MAP()
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hint_object);
  virtual void OnDraw(CDC*) {}
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL Create(const wchar_t* cls, const wchar_t* name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  CDocument* m_pDocument = nullptr;

 protected:
  void OnPaint();
  void PostNcDestroy() override { delete this; }
  ~CView() override;
  DECLARE_MESSAGE_MAP()
};

/// A view made of a dialog template's controls.
class CFormView : public CView {
  DECLARE_DYNAMIC(CFormView)

 public:
  explicit CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}
  BOOL Create(const wchar_t* cls, const wchar_t* name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  void OnInitialUpdate() override { UpdateData(FALSE); }
  /// Tab, Shift+Tab, arrows and mnemonics move between the form's controls, as in a dialog.
  BOOL PreTranslateMessage(MSG* msg) override;
  UINT m_nIDTemplate;
};

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  ~CDocument() override;
  virtual BOOL OnNewDocument();
  /// Reads the file through Serialize; on failure the document is empty, the user is told,
  /// and the result is FALSE.
  virtual BOOL OnOpenDocument(const wchar_t* path);
  /// Writes a temporary file beside path through Serialize and renames it over path, so a
  /// failed save leaves the old file as it was. FALSE (user told) on failure.
  virtual BOOL OnSaveDocument(const wchar_t* path);
  void Serialize(CArchive& ar) override { (void)ar; }
  virtual void DeleteContents() {}
  /// Saves to the document's path; without one, asks for a path first.
  BOOL DoFileSave();
  /// Asks for a path (the save chooser, with the template's filter) and saves there; null
  /// path: ask. FALSE when cancelled or the save failed.
  BOOL DoSave(const wchar_t* path, BOOL replace = TRUE);
  /// The filter of the file choosers, "Run logs (*.rlog)|*.rlog||"; empty: none.
  CString m_strFilter;
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(const wchar_t* path, BOOL bAddToMRU = TRUE);
  const CString& GetTitle() const { return m_strTitle; }
  void SetTitle(const wchar_t* t) { m_strTitle = t; }
  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
  void AddView(CView* v);
  void RemoveView(CView* v);
  const std::vector<CView*>& Views() const { return views_; }
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hint_object = nullptr);
  CDocTemplate* m_pDocTemplate = nullptr;

 protected:
  CString m_strPathName;
  CString m_strTitle;
  BOOL m_bModified = FALSE;
  std::vector<CView*> views_;
  void OnFileSave() { DoFileSave(); }
  void OnFileSaveAs() { DoSave(nullptr); }
  DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
 public:
  CDocTemplate(UINT nIDResource, CRuntimeClass* doc, CRuntimeClass* frame, CRuntimeClass* view)
      : m_nIDResource(nIDResource), doc_class_(doc), frame_class_(frame), view_class_(view) {}
  ~CDocTemplate() override = default;
  virtual CDocument* OpenDocumentFile(const wchar_t* path, BOOL bMakeVisible = TRUE) = 0;
  UINT m_nIDResource;

 protected:
  CRuntimeClass* doc_class_;
  CRuntimeClass* frame_class_;
  CRuntimeClass* view_class_;
};

/// One document and one frame at a time; opening another file reuses them.
class CSingleDocTemplate : public CDocTemplate {
 public:
  using CDocTemplate::CDocTemplate;
  ~CSingleDocTemplate() override;
  CDocument* OpenDocumentFile(const wchar_t* path, BOOL bMakeVisible = TRUE) override;
  CDocument* GetDocument() const { return doc_; }
  CFrameWnd* GetFrame() const { return frame_; }

 private:
  CDocument* doc_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  friend class CFrameWnd;
};

}  // namespace mfc
