/*
 * Turns a whole document into file bytes and back. WriteDocument runs one Writer over four lists
 * in a fixed order (formulas, modules, cells, relations), and ReadDocument runs one Reader over
 * them in the same order. Both sides number classes and objects as they go, with a count that
 * continues across the lists, so each ClassTag call must have its counterpart at the same place.
 * Reading builds a separate document, signals refusal by throwing Malformed, and hands the result
 * over only after the relations are linked.
 */
#include "calculator/document_file.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "calculator/catalogue.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace numaro {
namespace {

constexpr std::uint16_t null_tag = 0;
constexpr std::uint16_t new_class_tag = 0xFFFF;
constexpr std::uint16_t class_tag = 0x8000;
constexpr std::uint16_t big_object_tag = 0x7FFF;
constexpr std::uint32_t big_class_tag = 0x80000000u;

// Appends little-endian values to `out`; wider numbers are built from narrower ones, low half
// first. The comma operators matter: they fix the order of the two calls.
class Writer {
 public:
  std::string out;
  void U8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) { U8(v & 0xFF), U8(static_cast<std::uint8_t>(v >> 8)); }
  void U32(std::uint32_t v) { U16(v & 0xFFFF), U16(static_cast<std::uint16_t>(v >> 16)); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    U32(static_cast<std::uint32_t>(bits)), U32(static_cast<std::uint32_t>(bits >> 32));
  }
  // Counts up to 0xFFFE take two bytes. 0xFFFF is the escape for a four-byte count, so a count of
  // exactly 65535 is written as FF FF followed by FF FF 00 00.
  void Count(std::size_t n) {
    if (n < 0xFFFF) return U16(static_cast<std::uint16_t>(n));
    U16(0xFFFF);
    U32(static_cast<std::uint32_t>(n));
  }
  // The length counts UTF-16 units, so a character outside the basic plane counts as two. "AB"
  // becomes FF FE FF 02 41 00 42 00; a text of 300 units has FF 2C 01 in place of the 02.
  void String(const std::string& utf8) {
    const std::u16string units = platform::ToUtf16(platform::FromUtf8(utf8));
    U8(0xFF);
    U16(0xFFFE);  // UTF-16 marker
    const std::size_t n = units.size();
    if (n < 0xFF) {
      U8(static_cast<std::uint8_t>(n));
    } else {
      U8(0xFF);
      if (n < 0xFFFE) {
        U16(static_cast<std::uint16_t>(n));
      } else {
        U16(0xFFFF);
        U32(static_cast<std::uint32_t>(n));
      }
    }
    for (char16_t u : units) U16(static_cast<std::uint16_t>(u));
  }
  // The class tag before an object: the full name on a class's first use, later a back-reference.
  void ClassTag(const char* name) {
    // Classes and objects share one numbering. The first object's class gets 1 and the object 2; a
    // second object of that class is written as 0x8001 and gets 3; a new class after it gets 4.
    const auto it = classes_.find(name);
    if (it == classes_.end()) {
      U16(new_class_tag);
      U16(0);  // schema
      U16(static_cast<std::uint16_t>(std::strlen(name)));
      out.append(name);
      classes_.emplace(name, next_index_++);
    } else if (it->second < big_object_tag) {
      U16(static_cast<std::uint16_t>(class_tag | it->second));
    } else {
      U16(big_object_tag);
      U32(big_class_tag | it->second);
    }
    ++next_index_;  // the object itself
  }

 private:
  std::map<std::string, std::uint32_t> classes_;
  std::uint32_t next_index_ = 1;
};

// Thrown by Reader and the read helpers and caught in ReadDocument, which passes the text on as
// `why`.
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Mirror of Writer over a view of the bytes, which must outlive it. Every read goes through Need
// before it touches the view, so input that ends early throws instead of reading past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : in_(bytes) {}
  std::size_t Remaining() const { return in_.size() - at_; }
  std::uint8_t U8() {
    Need(1);
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  std::uint16_t U16() {
    // The low half is read into a variable first because C++ leaves the order of the operands of
    // `|` open; two calls in one expression could swap the halves. U32 and F64 do the same.
    const std::uint16_t lo = U8();
    return static_cast<std::uint16_t>(lo | (U8() << 8));
  }
  std::uint32_t U32() {
    const std::uint32_t lo = U16();
    return lo | (static_cast<std::uint32_t>(U16()) << 16);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  double F64() {
    const std::uint64_t lo = U32();
    return std::bit_cast<double>(lo | (static_cast<std::uint64_t>(U32()) << 32));
  }
  std::size_t Count(std::size_t min_object_bytes) {
    std::size_t n = U16();
    if (n == 0xFFFF) {
      n = U32();
      if (n < 0xFFFF) throw Malformed("a long count that fits the short form");
    }
    // Each element needs at least its tag: a count beyond the bytes left is a lie.
    if (n > Remaining() / min_object_bytes) throw Malformed("a count larger than the file");
    return n;
  }
  std::string String() {
    // `||` evaluates left to right, so the single byte is consumed before the two-byte marker.
    if (U8() != 0xFF || U16() != 0xFFFE) throw Malformed("a string without its UTF-16 marker");
    std::uint32_t n = U8();
    if (n == 0xFF) {
      n = U16();
      if (n == 0xFFFF) {
        n = U32();
        if (n < 0xFFFE) throw Malformed("a long string length that fits the short form");
      } else if (n < 0xFF) {
        throw Malformed("a string length that fits the short form");
      }
    }
    // Both the cap and Need come before the allocation, so a false length cannot reserve memory
    // that the file does not back up.
    if (n > max_file_string) throw Malformed("a string longer than a calculator writes");
    Need(std::size_t{n} * 2);
    std::u16string units(n, u'\0');
    for (auto& u : units) u = U16();
    // A high surrogate followed by a low one is stepped over as a pair; any other surrogate is
    // refused, since UTF-8, which the text is converted to, has no form for it.
    for (std::size_t i = 0; i < units.size(); ++i) {
      const char16_t u = units[i];
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        ++i;
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        throw Malformed("a string with a lone surrogate");
      }
    }
    return platform::ToUtf8(platform::FromUtf16(units));
  }
  // The class of the next object (an object list holds no null).
  std::string ClassTag() {
    // Has to advance `next_index_` exactly as Writer::ClassTag does: by two for a new class (class
    // and object), by one for a back-reference. A difference would make later references point at
    // the wrong class or at none.
    const std::uint16_t tag = U16();
    std::uint32_t index = 0;
    if (tag == new_class_tag) {
      if (U16() != 0) throw Malformed("a schema other than 0");
      const std::uint16_t n = U16();
      if (n == 0 || n > 64) throw Malformed("a class name of impossible length");
      Need(n);
      std::string name(in_.substr(at_, n));
      at_ += n;
      if (names_.contains(name)) throw Malformed("a class introduced twice");
      names_.emplace(name, next_index_);
      by_index_.emplace(next_index_++, name);
      ++next_index_;
      return name;
    }
    if (tag == null_tag) throw Malformed("an empty object in a list");
    // Must be tested before the class bit: 0x7FFF lacks that bit and would otherwise fall through
    // to the refusal below.
    if (tag == big_object_tag) {
      const std::uint32_t big = U32();
      if ((big & big_class_tag) == 0) throw Malformed("a reference to an earlier object");
      index = big & ~big_class_tag;
    } else if ((tag & class_tag) != 0) {
      index = tag & ~class_tag;
    } else {
      throw Malformed("a reference to an earlier object");
    }
    const auto it = by_index_.find(index);
    if (it == by_index_.end()) throw Malformed("a class reference to nothing");
    ++next_index_;
    return it->second;
  }

 private:
  void Need(std::size_t n) const {
    if (n > Remaining()) throw Malformed("the file ends early");
  }
  std::string_view in_;
  std::size_t at_ = 0;
  std::map<std::string, std::uint32_t> names_;
  std::map<std::uint32_t, std::string> by_index_;
  std::uint32_t next_index_ = 1;
};

// The field order is the file format and must match ReadParameter. Unit kind and material property
// are not written.
void WriteParameter(Writer& w, const CParameter& p) {
  w.I32(p.m_nCol);
  w.F64(p.m_dValue);
  w.String(p.m_strLabel);
  w.U16(p.m_bDefined ? 1 : 0);
  w.String(p.m_strSymbol);
  w.String(p.m_strExpression);
}

// Fills everything but the unit kind, which the caller must have set already. The material
// property is not in the file and becomes 0.
void ReadParameter(Reader& r, CParameter& p) {
  p.m_nCol = r.I32();
  if (p.m_nCol < 0 || p.m_nCol > max_grid_index) throw Malformed("a column outside the grid");
  p.m_dValue = r.F64();
  p.m_strLabel = r.String();
  p.m_bDefined = r.U16() != 0;
  p.m_strSymbol = r.String();
  p.m_strExpression = r.String();
  p.m_nMaterialProperty = 0;
}

// Reads a row and accepts 0 to max_grid_index, both ends included.
std::int32_t Row(Reader& r) {
  const std::int32_t row = r.I32();
  if (row < 0 || row > max_grid_index) throw Malformed("a row outside the grid");
  return row;
}

// Smallest encodings, to test counts against the bytes left.
constexpr std::size_t min_object = 2;
// A two-byte class tag and four 32-bit numbers.
constexpr std::size_t min_relation = 2 + 16;

}  // namespace

std::string WriteDocument(const CNumaroDoc& doc) {
  Writer w;
  w.Count(doc.formulas.size());
  for (const auto& f : doc.formulas) {
    w.ClassTag(f->Kind().class_name);
    w.I32(f->m_nRow);
    w.I32(f->m_nCount);
    w.String(f->m_strTitle);
    w.String(f->m_strDisplayExpression);
    // The parameters follow without a count of their own; the reader relies on `m_nCount` written
    // above being the number its kind has.
    for (int i = 0; i < f->m_nCount; ++i) WriteParameter(w, *f->m_pParams[static_cast<std::size_t>(i)]);
  }
  w.Count(doc.modules.size());
  for (const auto& m : doc.modules) {
    w.ClassTag(module_class_name);
    w.I32(m->m_nRow);
    w.I32(m->m_nInputCount);
    w.I32(m->m_nOutputCount);
    w.I32(m->m_nRowCount);
    w.String(m->m_strTitle);
    w.String(m->m_strDisplayExpression);
    for (int i = 0; i < m->m_nInputCount; ++i) WriteParameter(w, *m->m_pInputs[static_cast<std::size_t>(i)]);
    for (int i = 0; i < m->m_nOutputCount; ++i) WriteParameter(w, *m->m_pOutputs[static_cast<std::size_t>(i)]);
  }
  w.Count(doc.cells.size());
  for (const auto& c : doc.cells) {
    w.ClassTag("CCellText");
    w.I32(c->m_nCol);
    w.I32(c->m_nRow);
    // Only the text is stored, so a cell made from a value comes back as a text cell.
    w.String(c->m_strText);
  }
  w.Count(doc.relations.size());
  for (const auto& r : doc.relations) {
    w.ClassTag("CRelCells");
    w.I32(r->m_nSrcRow);
    w.I32(r->m_nDstRow);
    w.I32(r->m_nSrcCol);
    w.I32(r->m_nDstCol);
  }
  // `w.out` is a member, not a local variable, so without the explicit move the string would be
  // copied.
  return std::move(w.out);
}

bool ReadDocument(std::string_view bytes, CNumaroDoc& doc, std::string* why) {
  // Emptied before anything is parsed, so each refusal below leaves it empty, whatever it held
  // before.
  doc = CNumaroDoc();
  CNumaroDoc read;
  try {
    Reader r(bytes);
    for (std::size_t n = r.Count(min_object); n > 0; --n) {
      const FormulaKind* kind = FindKindByClass(r.ClassTag());
      if (kind == nullptr) throw Malformed("an object in the formula list that is no formula kind");
      // The class builds its parameters; the file fills them.
      auto f = std::make_unique<CFormula>(*kind, "", "", 0);
      for (int i = 0; i < f->m_nCount; ++i) {
        auto& p = *f->m_pParams[static_cast<std::size_t>(i)];
        // Clears label, value, symbol and material that the kind's layout put in, and keeps only
        // the unit kind, which the file cannot supply.
        p = CParameter(p.m_nUnitKind);
      }
      f->m_nRow = Row(r);
      // The count is checked, not used: the kind decides how many parameters exist. Changing a
      // kind's parameter count therefore makes files that hold such a formula unreadable.
      if (r.I32() != f->m_nCount) throw Malformed("a parameter count other than the kind's");
      f->m_strTitle = r.String();
      f->m_strDisplayExpression = r.String();
      for (int i = 0; i < f->m_nCount; ++i) ReadParameter(r, *f->m_pParams[static_cast<std::size_t>(i)]);
      read.formulas.push_back(std::move(f));
    }
    for (std::size_t n = r.Count(min_object); n > 0; --n) {
      if (r.ClassTag() != module_class_name) throw Malformed("an object in the module list that is no module");
      auto m = std::make_unique<CModuleG>("", "", 0);
      const std::int32_t inputs = m->m_nInputCount, outputs = m->m_nOutputCount;
      m->m_nRow = Row(r);
      // Inputs are compared first and outputs second, in the order they were written.
      if (r.I32() != inputs || r.I32() != outputs) throw Malformed("module counts other than the module's");
      m->m_nRowCount = r.I32();
      // Three rows is the block without results: input headings, input values and result headings.
      if (m->m_nRowCount < 3 || m->m_nRowCount > max_module_rows) throw Malformed("a module row count out of range");
      m->m_strTitle = r.String();
      m->m_strDisplayExpression = r.String();
      for (int i = 0; i < inputs; ++i) {
        auto& p = *m->m_pInputs[static_cast<std::size_t>(i)];
        p = CParameter(p.m_nUnitKind);
        ReadParameter(r, p);
      }
      for (int i = 0; i < outputs; ++i) {
        auto& p = *m->m_pOutputs[static_cast<std::size_t>(i)];
        p = CParameter(p.m_nUnitKind);
        ReadParameter(r, p);
      }
      read.modules.push_back(std::move(m));
    }
    for (std::size_t n = r.Count(min_object); n > 0; --n) {
      if (r.ClassTag() != "CCellText") throw Malformed("an object in the cell list that is no cell");
      const std::int32_t col = r.I32();
      if (col < 0 || col > max_grid_index) throw Malformed("a column outside the grid");
      // Column and row are read into variables first, since the order in which the arguments of
      // the call below are evaluated is not fixed.
      const std::int32_t row = Row(r);
      read.cells.push_back(std::make_unique<CCellText>(row, col, r.String()));
    }
    for (std::size_t n = r.Count(min_relation); n > 0; --n) {
      if (r.ClassTag() != "CRelCells") throw Malformed("an object in the relation list that is no relation");
      auto rel = std::make_unique<CRelCells>();
      rel->m_nSrcRow = Row(r);
      rel->m_nDstRow = Row(r);
      rel->m_nSrcCol = r.I32();
      rel->m_nDstCol = r.I32();
      read.relations.push_back(std::move(rel));
    }
    if (r.Remaining() != 0) throw Malformed("bytes after the relation list");
    // Has to wait until all four lists are read, because the links are found from the rows and
    // columns of the other objects.
    if (!read.RelinkRelations()) throw Malformed("relations that form a cycle");
  } catch (const Malformed& e) {
    if (why != nullptr) *why = e.what();
    return false;
  }
  doc = std::move(read);
  return true;
}

bool CNumaroDoc::OnSaveDocument(const std::filesystem::path& path) const {
  // The bytes are built before the file is touched, and replace it whole: a save that fails
  // or is killed leaves the document as it was.
  const std::string bytes = WriteDocument(*this);
  platform::files::ReplaceOptions options;
  options.points.mid_write = "document_mid_write";
  options.points.before_rename = "document_before_rename";
  return platform::files::ReplaceFileAtomically(path, bytes, options);
}

bool CNumaroDoc::OnOpenDocument(const std::filesystem::path& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  // Returning here leaves the current document untouched, whereas a file that opens but is refused
  // by ReadDocument leaves it empty.
  if (!in) {
    if (why != nullptr) *why = "the file does not open";
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadDocument(bytes, *this, why);
}

}  // namespace numaro
