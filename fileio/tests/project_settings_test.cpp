// The settings node: typed values, getters' failure answers, child lists,
// copies, and the numeric locale that lives with the nodes.
#include "fileio/project_settings.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <atomic>
#include <clocale>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <typeinfo>

namespace {

enum class BoundType { lower = 1, upper = 2, both = -3 };

// Builds a node with one raw text, so a getter can be fed texts that no number setter would write,
// such as "1e+" or "--1".
CZNQProjectSettings NodeWith(const wchar_t* key, const wchar_t* text) {
  CZNQProjectSettings node;
  node.SetStringValue(key, text);
  return node;
}

// Values the node writes through a wide text stream.
struct Point {
  int x, y;
};
std::wostream& operator<<(std::wostream& out, const Point& p) { return out << p.x << L';' << p.y; }

struct Unwritable {};
std::wostream& operator<<(std::wostream& out, const Unwritable&) {
  out.setstate(std::ios::failbit);
  return out;
}

}  // namespace

// Doubles get up to 17 significant digits, enough to read back the same value, so 0.1 becomes
// 0.10000000000000001 while 100 stays 100. Infinity and NaN keep their sign, true becomes 1, and
// SetValue leaves strings and characters as they are.
TEST(ProjectSettings, StoresValueTextsByTheTreeRules) {
  CZNQProjectSettings node;
  node.SetDoubleValue(L"tenth", 0.1);
  node.SetDoubleValue(L"hundred", 100);
  node.SetDoubleValue(L"big", 1e20);
  node.SetDoubleValue(L"minusInf", -std::numeric_limits<double>::infinity());
  node.SetDoubleValue(L"nan", std::numeric_limits<double>::quiet_NaN());
  node.SetDoubleValue(L"negNan", -std::numeric_limits<double>::quiet_NaN());
  node.SetBoolValue(L"yes", true);
  node.SetInt(L"int", -2147483647 - 1);
  node.SetInt64(L"u64", std::uint64_t{18446744073709551615u});
  node.SetInt64(L"i64", std::int64_t{-5});
  node.SetEnumValue(L"bound", BoundType::both);
  node.SetValue(L"lexical", 2.5f);
  node.SetValue(L"lexicalText", std::wstring(L"w"));
  node.SetValue(L"lexicalChar", L'c');
  node.SetValue(L"lexicalLong", -7L);

  const std::map<std::wstring, std::wstring> expected{{L"tenth", L"0.10000000000000001"},
                                                      {L"hundred", L"100"},
                                                      {L"big", L"1e+20"},
                                                      {L"minusInf", L"-inf"},
                                                      {L"nan", L"nan"},
                                                      {L"negNan", L"-nan"},
                                                      {L"yes", L"1"},
                                                      {L"int", L"-2147483648"},
                                                      {L"u64", L"18446744073709551615"},
                                                      {L"i64", L"-5"},
                                                      {L"bound", L"-3"},
                                                      {L"lexical", L"2.5"},
                                                      {L"lexicalText", L"w"},
                                                      {L"lexicalChar", L"c"},
                                                      {L"lexicalLong", L"-7"}};
  for (const auto& [key, text] : expected) {
    std::wstring stored;
    ASSERT_TRUE(node.GetString(key.c_str(), stored)) << key;
    EXPECT_EQ(stored, text) << key;
  }
  BoundType bound = BoundType::lower;
  EXPECT_TRUE(node.GetEnumValue(L"bound", bound));
  EXPECT_EQ(bound, BoundType::both);
}

// Other types go through their stream operator; one whose stream fails throws the conversion
// error and leaves the key as it was.
TEST(ProjectSettings, WritesOtherValuesThroughTheirStream) {
  CZNQProjectSettings node;
  node.SetValue(L"point", Point{1234567, -2});
  std::wstring stored;
  ASSERT_TRUE(node.GetString(L"point", stored));
  EXPECT_EQ(stored, L"1234567;-2");

  EXPECT_THROW(node.SetValue(L"bad", Unwritable{}), boost::bad_lexical_cast);
  EXPECT_FALSE(node.GetString(L"bad", stored));
  node.SetStringValue(L"kept", L"old");
  // Caught by hand because the test also looks at the types in the exception: the value's own type
  // as source and std::wstring as target.
  try {
    node.SetValue(L"kept", Unwritable{});
    ADD_FAILURE() << "no exception";
  } catch (const boost::bad_lexical_cast& error) {
    EXPECT_EQ(error.source_type(), typeid(Unwritable));
    EXPECT_EQ(error.target_type(), typeid(std::wstring));
  }
  ASSERT_TRUE(node.GetString(L"kept", stored));
  EXPECT_EQ(stored, L"old");
}

// Every getter's answer on a text that does not convert, and on accepted texts.
TEST(ProjectSettings, NumberGettersAcceptOnlyWholeTexts) {
  struct Case {
    const wchar_t* text;
    bool intOk;
    int intValue;
    bool doubleOk;
    double doubleValue;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // GetInt takes an optional sign and decimal digits within the int range, so 5.0 and 1e5 are
  // refused there although GetDouble reads them. 2147483648 is one above the largest int and
  // passes only as a double. 1e400 is too large for a double and is refused, not turned into
  // infinity. Blanks, a decimal comma and hexadecimal fail in both.
  const Case cases[] = {
      {L"1e5", false, 0, true, 100000},
      {L"INFINITY", false, 0, true, inf},
      {L"-Inf", false, 0, true, -inf},
      {L"+iNf", false, 0, true, inf},
      {L"1e", false, 0, false, 0},
      {L"1e+", false, 0, false, 0},
      {L"1.5 ", false, 0, false, 0},
      {L" 1.5", false, 0, false, 0},
      {L"1,5", false, 0, false, 0},
      {L"", false, 0, false, 0},
      {L"0x10", false, 0, false, 0},
      {L"--1", false, 0, false, 0},
      {L"+-1", false, 0, false, 0},
      {L"1e400", false, 0, false, 0},
      {L"2147483648", false, 0, true, 2147483648.0},
      {L"7 ", false, 0, false, 0},
      {L"5.0", false, 0, true, 5},
      {L"+", false, 0, false, 0},
      {L"-2147483648", true, -2147483647 - 1, true, -2147483648.0},
      {L"+7", true, 7, true, 7},
      {L"007", true, 7, true, 7},
      {L"\u0661", false, 0, false, 0},  // a non-ASCII digit is no digit here
      {L"infinity(", false, 0, false, 0},
      // Texts longer than a number's usual length are read the same way.
      {L"+00000000000000000000000000000000000000000000000000000042", true, 42, true, 42},
      {L"0.0000000000000000000000000000000000000000000000000000001", false, 0, true, 1e-55},
      {L"0000000000000000000000000000000000000000000000000000000\u0661", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    const CZNQProjectSettings node = NodeWith(L"k", c.text);
    // 42 is a marker: a refused text must leave the output as it was, so it has to read 42 after a
    // failure.
    int i = 42;
    EXPECT_EQ(node.GetInt(L"k", i), c.intOk) << c.text;
    EXPECT_EQ(i, c.intOk ? c.intValue : 42) << c.text;
    double d = 42;
    EXPECT_EQ(node.GetDouble(L"k", d), c.doubleOk) << c.text;
    EXPECT_EQ(d, c.doubleOk ? c.doubleValue : 42) << c.text;
  }
  // NaN is checked apart from the table because it compares unequal to itself, so EXPECT_EQ could
  // not match it.
  double d = 0;
  EXPECT_TRUE(NodeWith(L"k", L"nan(1)").GetDouble(L"k", d));
  EXPECT_TRUE(std::isnan(d));
  EXPECT_TRUE(NodeWith(L"k", L"-NaN").GetDouble(L"k", d));
  EXPECT_TRUE(std::isnan(d) && std::signbit(d));
  EXPECT_FALSE(NodeWith(L"k", L"nan(1").GetDouble(L"k", d));
  EXPECT_TRUE(NodeWith(L"k", L"4.9406564584124654e-324").GetDouble(L"k", d));
  EXPECT_EQ(d, std::numeric_limits<double>::denorm_min());
}

TEST(ProjectSettings, Int64AndBoolGetters) {
  std::uint64_t u = 9;
  // A minus sign is accepted for unsigned values too and wraps modulo 2^64, so -1 becomes
  // 18446744073709551615.
  EXPECT_TRUE(NodeWith(L"k", L"-1").GetInt64(L"k", u));
  EXPECT_EQ(u, 18446744073709551615u);
  u = 9;
  EXPECT_FALSE(NodeWith(L"k", L"18446744073709551616").GetInt64(L"k", u));
  EXPECT_EQ(u, 9u);
  EXPECT_FALSE(NodeWith(L"k", L"1.0").GetInt64(L"k", u));

  std::int64_t s = 9;
  EXPECT_TRUE(NodeWith(L"k", L"-9223372036854775808").GetInt64(L"k", s));
  EXPECT_EQ(s, std::numeric_limits<std::int64_t>::min());
  EXPECT_FALSE(NodeWith(L"k", L"9223372036854775808").GetInt64(L"k", s));
  EXPECT_EQ(s, std::numeric_limits<std::int64_t>::min());

  bool b = false;
  EXPECT_TRUE(NodeWith(L"k", L"2").GetBool(L"k", b));
  EXPECT_TRUE(b);
  // GetBool differs from the number getters: it writes false when it fails, both for a text that
  // is no number and for a missing key. b starts as true so that this write shows.
  b = true;
  EXPECT_FALSE(NodeWith(L"k", L"yes").GetBool(L"k", b));
  EXPECT_FALSE(b);
  b = true;
  EXPECT_FALSE(CZNQProjectSettings().GetBool(L"missing", b));
  EXPECT_FALSE(b);
}

// Two kinds of getter meet here. Those for numbers, std::wstring, vectors and children leave the
// output alone when the key is missing; GetString into a CZNQString and GetStringArray empty it.
// The outputs start with recognisable contents so that either result shows.
TEST(ProjectSettings, MissingKeysLeaveOutputsAsEachGetterPromises) {
  const CZNQProjectSettings node;
  int i = 1;
  std::uint64_t u = 2;
  double d = 3;
  std::wstring w = L"kept";
  CZNQString z = L"emptied";
  std::vector<double> dv{4};
  std::vector<CZNQString> sv{L"s"};
  std::vector<CZNQProjectSettings> children(2);
  znq_shared_array<double> da{5};
  CZNQProjectSettings child = NodeWith(L"x", L"1");
  EXPECT_FALSE(node.GetInt(L"k", i));
  EXPECT_FALSE(node.GetInt64(L"k", u));
  EXPECT_FALSE(node.GetDouble(L"k", d));
  EXPECT_FALSE(node.GetString(L"k", w));
  EXPECT_FALSE(node.GetString(L"k", z));
  EXPECT_FALSE(node.GetDoubleVector(L"k", dv));
  EXPECT_FALSE(node.GetDoubleArray(L"k", da));
  EXPECT_FALSE(node.GetStringVector(L"k", sv));
  EXPECT_FALSE(node.GetChildren(L"k", children));
  EXPECT_FALSE(node.GetChild(L"k", child));
  EXPECT_EQ(i, 1);
  EXPECT_EQ(u, 2u);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(w, L"kept");
  EXPECT_TRUE(z.empty());
  EXPECT_EQ(dv, std::vector<double>{4});
  EXPECT_EQ(sv.size(), 1u);
  EXPECT_EQ(children.size(), 2u);
  std::vector<CZNQString> array{L"emptied"};
  znq_shared_array<CZNQString> shared{L"emptied"};
  // Shares storage with shared. It must still hold one element afterwards, so the getter has to
  // give shared a new empty array and not clear the common storage.
  znq_shared_array<CZNQString> otherHolder = shared;
  EXPECT_FALSE(node.GetStringArray(L"k", array));
  EXPECT_FALSE(node.GetStringArray(L"k", shared));
  EXPECT_TRUE(array.empty());
  EXPECT_TRUE(shared.empty());
  EXPECT_EQ(otherHolder.size(), 1u);
  EXPECT_EQ(da.size(), 1u);
  EXPECT_EQ(child, NodeWith(L"x", L"1"));
}

TEST(ProjectSettings, ArraysKeepOrderAndStopAtTheFirstBadElement) {
  CZNQProjectSettings node;
  // The vector getter leaves what it converted before the failure: the four old values are
  // dropped, 1 is stored, x stops it, and {1} remains. GetDoubleArray leaves its output untouched
  // in the same case, so da keeps its 7.
  node.SetStringVector(L"a", {L"1", L"x", L"3"});
  std::vector<double> dv{9, 9, 9, 9};
  EXPECT_FALSE(node.GetDoubleVector(L"a", dv));
  EXPECT_EQ(dv, std::vector<double>{1});
  znq_shared_array<double> da{7};
  EXPECT_FALSE(node.GetDoubleArray(L"a", da));
  EXPECT_EQ(da[0], 7);

  // An empty array is stored as such and differs from a missing key: the getter returns true and
  // empties dv.
  node.SetDoubleArray(L"empty", znq_shared_array<double>());
  dv = {1};
  EXPECT_TRUE(node.GetDoubleVector(L"empty", dv));
  EXPECT_TRUE(dv.empty());

  // A single value and an array may share one name; setting the array must not replace the value,
  // and each getter finds its own.
  node.SetDouble(L"both", 1.5);
  node.SetDoubleArray(L"both", znq_shared_array<double>{2.5, 3.5});
  double d = 0;
  EXPECT_TRUE(node.GetDouble(L"both", d));
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(node.GetDoubleVector(L"both", dv));
  EXPECT_EQ(dv, (std::vector<double>{2.5, 3.5}));

  node.SetIntArray(L"ints", znq_shared_array<int>{-1, 0, 7});
  std::vector<int> iv;
  EXPECT_TRUE(node.GetIntVector(L"ints", iv));
  EXPECT_EQ(iv, (std::vector<int>{-1, 0, 7}));
  node.SetInt64Vector(L"u64", std::vector<std::uint64_t>{0, 18446744073709551615u});
  std::vector<CZNQString> sv;
  EXPECT_TRUE(node.GetStringVector(L"u64", sv));
  EXPECT_EQ(sv, (std::vector<CZNQString>{L"0", L"18446744073709551615"}));
  node.SetDoubleVector(L"ids", std::vector<unsigned long long>{12});
  EXPECT_TRUE(node.GetStringArray(L"ids", sv));
  EXPECT_EQ(sv, std::vector<CZNQString>{L"12"});
}

TEST(ProjectSettings, DoubleArrayIsFilledInPlaceOnlyWhenItsStorageIsItsOwn) {
  CZNQProjectSettings node;
  node.SetDoubleVector(L"a", {1, 2});
  znq_shared_array<double> own{0, 0};
  const double* storage = own.data();
  EXPECT_TRUE(node.GetDoubleArray(L"a", own));
  EXPECT_EQ(own.data(), storage);
  EXPECT_EQ(own[1], 2);

  znq_shared_array<double> shared{0, 0};
  // A second holder makes the storage common, so writing in place would change other as well; the
  // getter has to give shared a new array.
  znq_shared_array<double> other = shared;
  EXPECT_TRUE(node.GetDoubleArray(L"a", shared));
  EXPECT_FALSE(shared.shares_with(other));
  EXPECT_EQ(other[0], 0);  // the other holder keeps its values
  EXPECT_EQ(shared[0], 1);
}

TEST(ProjectSettings, ChildListsGrowCopyAndRefuseBadIndices) {
  CZNQProjectSettings node;
  const CZNQProjectSettings child = NodeWith(L"name", L"c");
  // Index 3 in a list that does not exist yet makes four entries; 0 to 2 are filled with empty
  // nodes.
  node.SetChildAt(L"list", child, 3);
  std::vector<CZNQProjectSettings> list;
  ASSERT_TRUE(node.GetChildren(L"list", list));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], CZNQProjectSettings());
  EXPECT_EQ(list[3], child);

  // Marker content: refused indices must leave out as it was. With four entries, -1 and 4 are the
  // nearest values outside the range.
  CZNQProjectSettings out = NodeWith(L"old", L"1");
  EXPECT_FALSE(node.GetChild(L"list", out, -1));
  EXPECT_FALSE(node.GetChild(L"list", out, 4));
  EXPECT_EQ(out, NodeWith(L"old", L"1"));
  EXPECT_TRUE(node.GetChild(L"list", out, 3));
  EXPECT_EQ(out, child);

  node.SetChildAt(L"list", child, -1);  // ignored
  ASSERT_TRUE(node.GetChildren(L"list", list));
  EXPECT_EQ(list.size(), 4u);

  // Children are copies: changing the source later leaves them alone.
  CZNQProjectSettings source = NodeWith(L"v", L"1");
  node.SetChildList(L"copies", {source, source});
  source.SetStringValue(L"v", L"2");
  ASSERT_TRUE(node.GetChildren(L"copies", list));
  std::wstring v;
  EXPECT_TRUE(list[1].GetString(L"v", v));
  EXPECT_EQ(v, L"1");

  // A node assigned from one of its own children stays sound.
  CZNQProjectSettings parent;
  parent.SetChildAt(L"c", NodeWith(L"leaf", L"x"), 0);
  // The source lies inside the data that Assign replaces, so its content must be secured before
  // the old children are released.
  parent.Assign(parent.m_children.begin()->second[0]);
  EXPECT_EQ(parent, NodeWith(L"leaf", L"x"));
  // The stored child is a copy of parent from before the call, so it holds only leaf and no list
  // named self; the tree cannot contain itself.
  parent.SetChildAt(L"self", parent, 0);
  EXPECT_TRUE(parent.GetChild(L"self", out));
  EXPECT_EQ(out, NodeWith(L"leaf", L"x"));

  // A list read into the very vector that holds its owner.
  CZNQProjectSettings owner;
  owner.SetChildList(L"inner", {NodeWith(L"i", L"0"), NodeWith(L"i", L"1")});
  std::vector<CZNQProjectSettings> outer{owner, CZNQProjectSettings()};
  // outer is both the output and the owner of the list being read. The result must be complete
  // before outer's old elements are destroyed, or the source would vanish during the copy.
  EXPECT_TRUE(outer[0].GetChildren(L"inner", outer));
  EXPECT_EQ(outer, (std::vector<CZNQProjectSettings>{NodeWith(L"i", L"0"), NodeWith(L"i", L"1")}));
}

TEST(ProjectSettings, MovesTakeTheDataAndLeaveTheSourceEmpty) {
  CZNQProjectSettings source = NodeWith(L"v", L"1");
  source.SetChildAt(L"c", NodeWith(L"w", L"2"), 1);
  const CZNQProjectSettings expected(source);
  CZNQProjectSettings moved(std::move(source));
  EXPECT_EQ(moved, expected);
  EXPECT_EQ(source, CZNQProjectSettings());  // NOLINT: a moved-from node is empty and usable

  // Moving a node's own child into it.
  moved = std::move(moved.m_children.begin()->second[1]);
  // The move assignment has to detach the child before dropping the old list that holds it; only w
  // must remain.
  EXPECT_EQ(moved, NodeWith(L"w", L"2"));

  // Lists of nodes grow by moving their elements, not by deep copies.
  static_assert(std::is_nothrow_move_constructible_v<CZNQProjectSettings>);
}

TEST(ProjectSettings, ChildrenGivenByMoveAreTakenNotCopied) {
  CZNQProjectSettings node;
  CZNQProjectSettings child = NodeWith(L"name", L"c");
  child.SetChildList(L"deep", {NodeWith(L"leaf", L"1")});
  const CZNQProjectSettings expected(child);
  // The grandchild's storage moves into the tree as it is.
  const CZNQProjectSettings* grandchild = &child.m_children.begin()->second[0];
  node.SetChildAt(L"list", std::move(child), 2);
  EXPECT_EQ(child, CZNQProjectSettings());  // NOLINT: the source is left empty
  std::vector<CZNQProjectSettings> list;
  ASSERT_TRUE(node.GetChildren(L"list", list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], CZNQProjectSettings());
  EXPECT_EQ(list[2], expected);
  // The same address as before the call proves that the list's buffer was handed on through the
  // moves; a deep copy would have put the grandchild elsewhere.
  EXPECT_EQ(&node.m_children.begin()->second[2].m_children.begin()->second[0], grandchild);

  CZNQProjectSettings kept = NodeWith(L"v", L"1");
  node.SetChildAt(L"list", std::move(kept), -1);  // ignored, the source untouched
  EXPECT_EQ(kept, NodeWith(L"v", L"1"));          // NOLINT: not taken
  ASSERT_TRUE(node.GetChildren(L"list", list));
  EXPECT_EQ(list.size(), 3u);

  // A child of the list itself, moved to a later index that makes the list grow.
  node.SetChildAt(L"list", std::move(node.m_children.begin()->second[2]), 40);
  // Growing to 41 entries may reallocate the list in which the source lies, so the child must be
  // taken out before the resize. Its old place 2 stays as an empty node.
  ASSERT_TRUE(node.GetChildren(L"list", list));
  ASSERT_EQ(list.size(), 41u);
  EXPECT_EQ(list[2], CZNQProjectSettings());
  EXPECT_EQ(list[40], expected);

  // A whole list moved in, also a list of the node itself under another name.
  std::vector<CZNQProjectSettings> nodes{NodeWith(L"i", L"0"), NodeWith(L"i", L"1")};
  node.SetChildList(L"moved", std::move(nodes));
  EXPECT_TRUE(nodes.empty());  // NOLINT: taken
  // The source list is a value in the very map that receives the new key, so it must stay
  // reachable while again is inserted.
  node.SetChildren(L"again", std::move(node.m_children.at(CZNQString(L"moved"))));
  ASSERT_TRUE(node.GetChildren(L"again", list));
  EXPECT_EQ(list, (std::vector<CZNQProjectSettings>{NodeWith(L"i", L"0"), NodeWith(L"i", L"1")}));
  ASSERT_TRUE(node.GetChildren(L"moved", list));
  EXPECT_TRUE(list.empty());
  // Source and target are the same list. A plain vector move onto itself need not keep the
  // contents, so this case has to be handled apart to keep both entries.
  node.SetChildren(L"again", std::move(node.m_children.at(CZNQString(L"again"))));  // onto itself
  ASSERT_TRUE(node.GetChildren(L"again", list));
  EXPECT_EQ(list.size(), 2u);
}

TEST(ProjectSettings, InterfaceOperationsCopyNodesAndStoreAllOrNothing) {
  CZNQProjectSettings root;
  boost::shared_ptr<IZNQProjectSettings> a = root.CreateSettings();
  boost::shared_ptr<IZNQProjectSettings> b = root.CreateSettings();
  a->SetString(L"name", L"a");
  b->SetString(L"name", L"b");
  a->SetInt(L"n", 1);
  a->SetBool(L"flag", true);
  a->SetDouble(L"d", 0.5);
  a->SetIntArray(L"ints", znq_shared_array<int>{1, 2});
  EXPECT_TRUE(static_cast<CZNQProjectSettings&>(*a).shared_from_this());

  root.SetSettingsArray(L"list", znq_shared_array<boost::shared_ptr<IZNQProjectSettings>>{a, b, b});
  std::vector<CZNQProjectSettings> list;
  ASSERT_TRUE(root.GetChildren(L"list", list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], static_cast<CZNQProjectSettings&>(*a));

  // One null pointer in the array makes the call do nothing; b must not have been written to
  // position 0 before the null is found.
  root.SetSettingsArray(L"list", znq_shared_array<boost::shared_ptr<IZNQProjectSettings>>{b, nullptr});
  ASSERT_TRUE(root.GetChildren(L"list", list));
  EXPECT_EQ(list.size(), 3u);  // unchanged
  EXPECT_EQ(list[0], static_cast<CZNQProjectSettings&>(*a));

  root.SetSettings(L"list", b);  // position 0 only
  ASSERT_TRUE(root.GetChildren(L"list", list));
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], static_cast<CZNQProjectSettings&>(*b));
  root.SetSettings(L"list", nullptr);
  root.SetSettings(L"fresh", a);
  ASSERT_TRUE(root.GetChildren(L"fresh", list));
  EXPECT_EQ(list.size(), 1u);
}

TEST(ProjectSettings, CopiesAreDeepAndKeepTheirOwnSelfPointer) {
  boost::shared_ptr<IZNQProjectSettings> made = CZNQProjectSettings().CreateSettings();
  auto& node = static_cast<CZNQProjectSettings&>(*made);
  node.SetChildAt(L"c", NodeWith(L"v", L"1"), 0);
  node.SetConfigDir(L"/data");
  CZNQProjectSettings copy(node);
  EXPECT_EQ(copy, node);
  EXPECT_EQ(copy.GetConfigDir(), L"/data");
  // copy lives on the stack with no shared_ptr owner. Had the copy constructor taken over node's
  // weak pointer, shared_from_this on the copy would hand out the original.
  EXPECT_TRUE(copy.weak_from_this().expired());
  copy.m_children.begin()->second[0].SetStringValue(L"v", L"2");
  EXPECT_FALSE(copy == node);

  node.Assign(copy);
  EXPECT_EQ(node, copy);
  EXPECT_FALSE(node.weak_from_this().expired());  // Assign keeps the target's self pointer
}

// Runs its tests under a German LC_NUMERIC, where the decimal separator is a comma, so a
// dependence on the process locale becomes visible. The tests are skipped when the locale cannot
// be set.
class NumericLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // setlocale with nullptr only asks for the name. It is copied to a string because a later
    // setlocale call may overwrite the returned buffer, and taken before the skip because TearDown
    // runs after a skipped SetUp too.
    m_before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    m_german = std::setlocale(LC_NUMERIC, nullptr);
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, m_before.c_str()); }
  static std::string Current() { return std::setlocale(LC_NUMERIC, nullptr); }
  std::string m_before;
  std::string m_german;
};

// The first living node saves the process's name for LC_NUMERIC and switches to C; the last one to
// go restores it. How many nodes live decides this, not which one.
TEST_F(NumericLocale, IsCWhileAnyNodeLivesAndRestoredWhenTheLastGoes) {
  {
    CZNQProjectSettings first;
    EXPECT_EQ(Current(), "C");
    EXPECT_EQ(first.m_savedNumericLocale, m_german);
    {
      CZNQProjectSettings second;
      EXPECT_TRUE(second.m_savedNumericLocale.empty());
      CZNQProjectSettings copyOfFirst(first);  // carries the saved name, restores nothing by itself
    }
    EXPECT_EQ(Current(), "C");
    auto second = std::make_unique<CZNQProjectSettings>();
    // first is overwritten and then moved from, yet it remains a living node until the block ends.
    // The German name comes back only when first is destroyed, whatever has happened to its saved
    // name in between.
    first = CZNQProjectSettings();
    { CZNQProjectSettings dropFirst(std::move(first)); }
    EXPECT_EQ(Current(), "C");
    second.reset();
  }
  EXPECT_EQ(Current(), m_german);
}

// Four threads keep creating and dropping nodes, so the number of living nodes can fall to zero
// and rise again at any moment. While a thread holds a node it must see C, even when another
// thread's node is just going.
TEST_F(NumericLocale, NodesOnManyThreadsKeepTheContract) {
  std::atomic<int> violations{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&violations] {
      for (int i = 0; i < 2000; ++i) {
        CZNQProjectSettings node;
        node.SetDoubleValue(L"d", 0.5);
        if (Current() != "C") ++violations;
        CZNQProjectSettings copy(node);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(Current(), m_german);
}

TEST_F(NumericLocale, TextsDoNotFollowTheProcessLocale) {
  // Numbers written and read under a German convention, with nodes kept alive
  // elsewhere or not, give the same texts as under "C".
  std::wstring germanText;
  {
    CZNQProjectSettings node;
    // A living node therefore does not guarantee C, and the setters and getters below must format
    // and parse without relying on the process locale; otherwise 1234.5 would become 1234,5.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // someone switches it back while the node lives
    node.SetDoubleValue(L"d", 1234.5);
    node.SetDoubleVector(L"v", {0.25, -1e-7});
    // Large enough to show digit grouping, which German writes as 1.000.000.
    node.SetInt(L"i", 1000000);
    double d = 0;
    node.SetStringValue(L"text", L"2.5");
    EXPECT_TRUE(node.GetDouble(L"text", d));
    EXPECT_EQ(d, 2.5);
    node.SetStringValue(L"comma", L"2,5");
    // A comma is the decimal separator of the current locale here and must be refused all the
    // same.
    EXPECT_FALSE(node.GetDouble(L"comma", d));
    germanText = node.ToText();
    CZNQProjectSettings another;  // a new node switches to "C" again
    EXPECT_EQ(Current(), "C");
  }
  EXPECT_EQ(Current(), m_german);
  std::setlocale(LC_NUMERIC, "C");
  CZNQProjectSettings node;
  node.SetDoubleValue(L"d", 1234.5);
  node.SetDoubleVector(L"v", {0.25, -1e-7});
  node.SetInt(L"i", 1000000);
  node.SetStringValue(L"text", L"2.5");
  node.SetStringValue(L"comma", L"2,5");
  EXPECT_EQ(node.ToText(), germanText);
  // Equal texts could still both be wrong, so one number is checked in its exact written form.
  EXPECT_NE(germanText.find(L"<d value=\"1234.5\"/>"), std::wstring::npos);
}
