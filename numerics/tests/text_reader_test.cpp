/*
 * Drives ZORReader over small files written to a temporary folder and checks the values, positions
 * and exceptions that come back. Reading has two levels: nextLine() loads a line, then readDouble,
 * readInt, readString or readField take its fields from left to right, moving a shared column. A
 * read given a default returns it for an empty field and sets a flag, yet still throws on text it
 * cannot convert. Exceptions carry a code and a finished message, which several tests compare
 * character by character, so a change of wording or spacing breaks them.
 */
#include "numerics/text_reader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class TextReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time in separate
    // folders, so one TearDown cannot delete another test's files.
    dir_ = fs::temp_directory_path() / ("zor_reader_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::wstring write(const std::string& name, const std::string& bytes) {
    fs::path path = dir_ / name;
    // Binary mode keeps "\r\n" and "\n" exactly as given. The temporary stream closes at the end
    // of this statement, so the bytes are in the file before a reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.wstring();
  }
  std::string utf8(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(TextReaderTest, ReadsTypedFieldsAndReportsPositionOfFailure) {
  for (const std::string& end : {std::string("\n"), std::string("\r\n")}) {
    // "1.5;2;abc" has nine characters, so after the third field the column stands at 10, one past
    // the c. The failing read below reports that position, and it must be the same for both line
    // ends.
    std::wstring file = write("a.txt", "1.5;2;abc" + end);
    ZORReader reader(file, false, ';');
    ASSERT_TRUE(reader.nextLine());
    EXPECT_DOUBLE_EQ(reader.readDouble(), 1.5);
    EXPECT_EQ(reader.readInt(), 2);
    EXPECT_EQ(reader.readString(), "abc");
    try {
      reader.readDouble();
      // FAIL() returns from the test instead of throwing, so the handler below does not swallow
      // it.
      FAIL() << "expected ZORReadDoubleException";
    } catch (const ZORReadDoubleException& e) {
      EXPECT_EQ(e.code, 31);
      EXPECT_EQ(e.message, "A non-optional real number  was expected in file " + utf8("a.txt") +
                               ", line 1 and column 10. \n");
    }
    EXPECT_FALSE(reader.nextLine());
  }
}

TEST_F(TextReaderTest, OptionalFieldsAndDefaults) {
  // The fields are, in order: empty, blanks only, a number with trailing text, a padded number,
  // one value above and one below the int range, and blanks at the line end.
  std::wstring file = write("b.txt", ";   ;7x;  7  ;99999999999999;-99999999999999;  \n");
  ZORReader reader(file, false, ';');
  ASSERT_TRUE(reader.nextLine());
  int missing = -1;
  EXPECT_EQ(reader.readDouble(0, 4.5, &missing), 4.5);
  EXPECT_EQ(missing, 1);
  // A field of blanks also yields the default, but the flag becomes 0: only the field with no
  // characters counts as missing.
  EXPECT_EQ(reader.readDouble(0, 4.5, &missing), 4.5);
  EXPECT_EQ(missing, 0);
  try {
    // A default does not excuse bad text: "7x" throws. The field is used up all the same, since
    // the next read returns 7.
    reader.readDouble(0, 0.0, nullptr);
    FAIL();
  } catch (const ZORReadDoubleException& e) {
    EXPECT_NE(e.message.find("An optional real number was expected"), std::string::npos) << e.message;
  }
  EXPECT_EQ(reader.readInt(), 7);
  // Values outside the int range are clamped to its nearest limit and raise no error.
  EXPECT_EQ(reader.readInt(), 2147483647);
  EXPECT_EQ(reader.readInt(), -2147483647 - 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(reader.readString(0, "dflt", &missing), "dflt");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Oops \n");
  // past the line end fields come back empty
  EXPECT_THROW(reader.readString(), ZORReadStringException);
  EXPECT_EQ(reader.readString(0, "d", &missing), "d");
  EXPECT_EQ(missing, 1);
}

TEST_F(TextReaderTest, RealNumbersReadWithPointWhateverTheLocale) {
  std::wstring file = write("l.txt", "1.5;-2.25e3\n");
  // Copied into a string because a later setlocale call may overwrite the buffer behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  // The results are kept outside the try block and checked only after the locale is restored, so a
  // failed read cannot leave the decimal comma set for later tests.
  double first = 0.0, second = 0.0;
  try {
    ZORReader reader(file, false, ';');
    reader.nextLine();
    first = reader.readDouble();
    second = reader.readDouble();
  } catch (const ZORException& e) {
    ADD_FAILURE() << e.message;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(first, 1.5);
  EXPECT_EQ(second, -2250.0);
}

TEST_F(TextReaderTest, SkipsEmptyAndCommentLinesButCountsThem) {
  std::wstring file = write("c.txt", "# one\r\n\r\nx\n");
  {
    ZORReader reader(file, true, ';');
    ASSERT_TRUE(reader.nextLine());
    EXPECT_EQ(reader.lineNumber(), 3);
    try {
      reader.readInt();
      FAIL();
    } catch (const ZORReadLongException& e) {
      EXPECT_NE(e.message.find("line 3 and column 1"), std::string::npos) << e.message;
      EXPECT_NE(e.message.find("A non-optional integer"), std::string::npos);
    }
  }
  // With skipping off, the same two lines are returned and the caller has to test for them.
  ZORReader plain(file, false, ';');
  ASSERT_TRUE(plain.nextLine());
  EXPECT_TRUE(plain.isCommentLine());
  ASSERT_TRUE(plain.nextLine());
  EXPECT_TRUE(plain.isEmptyLine());
}

TEST_F(TextReaderTest, LongLineIsOneLine) {
  std::wstring file = write("d.txt", std::string(20000, 'a') + "\r\n" + std::string(30000, 'b') + ";7\n");
  ZORReader reader(file, false, ';');
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.line(), std::string(20000, 'a'));
  EXPECT_EQ(reader.lineNumber(), 1);
  // A field longer than the field buffer is an overflow naming the line, not a silent split.
  try {
    reader.readString();
    FAIL() << "read " << reader.field().size() << " characters";
  } catch (const ZOROverflow& e) {
    EXPECT_EQ(e.code, 3);
    // The column is one-based: 10240 characters fit, and the one at column 10241 is too many.
    EXPECT_NE(e.message.find("at line 1, column 10241"), std::string::npos) << e.message;
  }
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.lineNumber(), 2);
  EXPECT_EQ(reader.line().size(), 30002u);
  EXPECT_FALSE(reader.nextLine());
}

TEST_F(TextReaderTest, LongCommentLineIsSkippedWhole) {
  // The rest of a long comment must not come back as data lines.
  std::wstring file = write("c.txt", "#" + std::string(10240, '1') + ";2;3\r\n# short\r\n4;5\r\n");
  // With the file name alone, the reader skips comments and splits at semicolons. If the long
  // comment were cut into pieces, its tail, such as ";2;3", could be taken for data and the line
  // number would no longer be 3.
  ZORReader reader(file);
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.lineNumber(), 3);
  EXPECT_EQ(reader.readInt(), 4);
  EXPECT_EQ(reader.readInt(), 5);
  EXPECT_FALSE(reader.nextLine());
}

TEST_F(TextReaderTest, ModelFileFormSkipsCommentsSplitsAtSemicolonAndShowsTheLine) {
  std::wstring file =
      write("m.txt", "# head\r\n\r\n 1.5 ;name;tail\r\n" + std::string(12000, 'c') + "\nlast");
  ZORReader reader(file);
  EXPECT_EQ(reader.line(), "");
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.lineNumber(), 3);
  EXPECT_EQ(reader.line(), " 1.5 ;name;tail");
  EXPECT_DOUBLE_EQ(reader.readDouble(), 1.5);
  EXPECT_EQ(reader.readString(), "name");
  EXPECT_EQ(reader.line(), " 1.5 ;name;tail") << "reading fields leaves the line as it was";
  // A line longer than the field buffer is still one line.
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.line(), std::string(12000, 'c'));
  EXPECT_EQ(reader.lineNumber(), 4);
  // The last line has no line end and still counts as a line.
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.line(), "last");
  EXPECT_FALSE(reader.nextLine());
  EXPECT_EQ(reader.line(), "last") << "the end of the file leaves the last line";
}

// A reader whose fields end only at the separator, not at the line end.
class SeparatorOnlyReader : public ZORReader {
 public:
  using ZORReader::ZORReader;
  // Has no check for the end of the line, so on a line without a further separator it never
  // reports a field end by itself.
  bool isFieldEnd() override { return line_[column_] == separator_; }
};

TEST_F(TextReaderTest, FieldEndTestOfASubclassCannotReadPastTheLine) {
  // The line holds 2 + 10237 = 10239 characters, so column 10242 in the expected message lies
  // beyond its end. The read must stop there with an overflow.
  std::wstring file = write("o.txt", "x;" + std::string(10237, 'a') + "\n");
  SeparatorOnlyReader reader(file, false, ';');
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.readString(), "x");
  try {
    reader.readField();
    FAIL() << "read " << reader.field().size() << " characters";
  } catch (const ZOROverflow& e) {
    EXPECT_EQ(e.code, 3);
    EXPECT_NE(e.message.find("column 10242 the maximum field length of 10240"), std::string::npos)
        << e.message;
  }
}

TEST_F(TextReaderTest, CrLfSplitAtPieceBoundaryIsOneLineEnd) {
  // The CR lands as the last character of a full piece; its LF must not make an extra line.
  std::wstring file = write("e.txt", std::string(10238, 'b') + "\r\nnext\r\n");
  ZORReader reader(file, false, ';');
  ASSERT_TRUE(reader.nextLine());
  // The b's and the CR make 10239 characters and the LF is the 10240th. A size of 10238 shows that
  // the CR is not left in the field.
  EXPECT_EQ(reader.readString().size(), 10238u);
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.readString(), "next");
  EXPECT_FALSE(reader.nextLine());
}

TEST_F(TextReaderTest, MissingFileRaisesOpenException) {
  std::wstring missing = (dir_ / "nope.txt").wstring();
  try {
    ZORReader reader(missing, false, ';');
    FAIL();
  } catch (const ZORReadOpenException& e) {
    EXPECT_EQ(e.code, 20);
    EXPECT_EQ(e.message, "The file " + utf8("nope.txt") + " cannot be opened.\n");
  }
  // not a standard exception
  bool caught_as_base = false;
  // The order of the handlers matters: an exception that also derived from std::exception would
  // stop in the first one and leave the flag false.
  try {
    ZORReader reader(missing, false, ';');
  } catch (const std::exception&) {
  } catch (const ZORException&) {
    caught_as_base = true;
  }
  EXPECT_TRUE(caught_as_base);
}

TEST_F(TextReaderTest, NameWithoutUtf8FormIsRefused) {
  // A lone surrogate has no UTF-8 form: the name is refused, never opened under a replacement character.
  const std::string folder = dir_.string();  // ASCII: the system's temporary folder
  // This file exists so that a reader which substituted the character would open it and reach
  // FAIL() below.
  std::ofstream(folder + "/a\xEF\xBF\xBD.txt", std::ios::binary) << "1\n";  // what a replacement would name
  const std::wstring name = std::wstring(folder.begin(), folder.end()) + L"/a" + wchar_t(0xD800) + L".txt";
  try {
    ZORReader reader(name, false, ';');
    FAIL() << "opened " << reader.fileName();
  } catch (const std::range_error& e) {
    // The refusal is a std::range_error, outside the ZORException family, so a caller that catches
    // only ZORException does not see it. ZORWriter reports the same kind of name with its own open
    // exception.
    EXPECT_STREQ(e.what(), "bad conversion");
  }
}

TEST_F(TextReaderTest, CloseTwiceIsHarmlessAndAccessorsAreOneBased) {
  std::wstring file = write("f.txt", "ab;cd\n");
  ZORReader reader(file, false, ';');
  ASSERT_TRUE(reader.nextLine());
  EXPECT_EQ(reader.column(), 1);
  // The separator of "ab;cd" is at column 3. The read passes over it, which leaves the column at
  // 4, on the c.
  EXPECT_EQ(reader.readField(), 3);
  EXPECT_EQ(reader.column(), 4);
  EXPECT_EQ(reader.fileName(), utf8("f.txt"));
  reader.close();
  reader.close();
  // A closed reader answers false, as at the end of a file, and does not throw.
  EXPECT_FALSE(reader.nextLine());
}

TEST(ZorExceptionTest, MessagesOfTheFamily) {
  ZOROverflow overflow("f.dat", 7, 12, 10240);
  EXPECT_EQ(overflow.code, 3);
  EXPECT_EQ(overflow.message,
            "File f.dat: at line 7, column 12 the maximum field length of 10240 is exceeded. \n");
  ZORReadSeparatorException sep(';', "f.dat", 2, 5);
  EXPECT_EQ(sep.code, 30);
  EXPECT_EQ(sep.message, "The separator ; was expected in file f.dat, line 2 and column 5. \n");
  // The false argument selects the wording "An optional string"; the 4 is the length named in the
  // message.
  ZORReadStringException str("f.dat", false, 4, 1, 1);
  EXPECT_EQ(str.message,
            "An optional string of length 4 was expected in file f.dat, line 1 and column 1. \n");
  ZORReadCloseException close("f.dat");
  EXPECT_EQ(close.code, 21);
  EXPECT_EQ(close.message, "The file f.dat cannot be closed.\n");
  // Copying to the base type cuts off the derived part, so code and message must live in
  // ZORException to survive.
  ZORException copy = sep;
  EXPECT_EQ(copy.code, 30);
  EXPECT_EQ(copy.message, sep.message);
}

}  // namespace
