// The direct road's cursor: counting the elements left in an array (a reservation for long lists)
// and lists read through the cursor, short, long and nested, alone and one after another.
#include "data_models/data_models/serialization/text_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data_models/data_models/serialization/json_text_entry.hpp"

namespace {

using serialization::TextReader;

// `count` copies of `element` joined by commas.
std::string repeated(const std::string& element, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text.push_back(',');
    text += element;
  }
  return text;
}

TEST(TextReaderCount, ElementsLeftAfterTheFirst) {
  struct Case {
    std::string name;
    std::string array;                // an array of at least one element
    std::optional<std::size_t> left;  // elements after the first
  };
  const std::string deep = "[[[[[[1,2],[3,4]],[[5,6]]]]]]";
  const std::vector<Case> cases = {
      {"one element", "[1]", 0},
      {"numbers", "[1,2,3,4]", 3},
      {"white space", "[ 1 ,\n\t2 , 3 ]", 2},
      {"empty records and lists", "[{},[],{},[]]", 3},
      {"marks inside strings", R"(["a,b",",","[","]","{","}"])", 5},
      {"escaped quotes", R"(["\"",",\"],[","\\",5])", 3},
      // Long arrays cross many 64-byte blocks; nesting keeps most blocks away from the array's
      // own depth, and strings open in one block and close in the next.
      {"long flat", "[" + repeated("12345", 1000) + "]", 999},
      {"long nested", "[" + repeated(deep, 500) + "]", 499},
      {"long records", "[" + repeated(R"({"p":[1,2],"s":"x,]}{"})", 700) + "]", 699},
      {"long strings", "[" + repeated("\"" + std::string(90, ',') + "\"", 300) + "]", 299},
      {"long escapes", "[" + repeated(R"("\\\"],[\\")", 400) + "]", 399},
      {"not closed", "[1,2,[3,4]", std::nullopt},
      {"long not closed", "[" + repeated(deep, 50), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader(c.array);
    ASSERT_TRUE(reader.begin_array());
    ASSERT_EQ(reader.next_element(true), TextReader::Step::item);
    ASSERT_TRUE(reader.skip_value());
    EXPECT_EQ(reader.remaining_elements(), c.left);
  }
}

std::vector<std::int64_t> numbers(std::size_t count, std::int64_t from) {
  std::vector<std::int64_t> list;
  for (std::size_t i = 0; i < count; ++i) list.push_back(from + static_cast<std::int64_t>(i));
  return list;
}

std::string text_of(const std::vector<std::int64_t>& list) {
  std::string text = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text.push_back(',');
    text += std::to_string(list[i]);
  }
  return text + "]";
}

// Short lists are gathered before they are made and long ones grow in place; each reads the
// same, whatever was read or refused before it.
TEST(TextReaderLists, ShortLongAndNestedListsReadOneAfterAnother) {
  using Numbers = std::vector<std::int64_t>;
  using Rows = std::vector<Numbers>;
  const Numbers long_list = numbers(20000, -7);
  const Rows rows = {numbers(3, 0), {}, long_list, numbers(1, 9)};
  std::string rows_text = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) rows_text.push_back(',');
    rows_text += text_of(rows[i]);
  }
  rows_text += "]";

  EXPECT_EQ(serialization::read_json_text_direct<Numbers>("[1,2,3]"), (Numbers{1, 2, 3}));
  // A refused list leaves nothing behind for the next one.
  EXPECT_EQ(serialization::read_json_text_direct<Numbers>(R"([1,2,"x"])"), std::nullopt);
  EXPECT_EQ(serialization::read_json_text_direct<Numbers>("[4,5"), std::nullopt);
  EXPECT_EQ(serialization::read_json_text_direct<Numbers>("[6]"), (Numbers{6}));
  EXPECT_EQ(serialization::read_json_text_direct<Numbers>("[]"), Numbers{});
  EXPECT_EQ(serialization::read_json_text_direct<Numbers>(text_of(long_list)), long_list);
  std::string refused_late = text_of(long_list);
  refused_late.insert(refused_late.size() - 1, ",1.5");
  EXPECT_EQ(serialization::read_json_text_direct<Numbers>(refused_late), std::nullopt);
  EXPECT_EQ(serialization::read_json_text_direct<Rows>(rows_text), rows);
  EXPECT_EQ(serialization::read_json_text_direct<Numbers>("[8]"), (Numbers{8}));
  // The exact road reads the same lists.
  auto exact = serialization::read_json_text_exact<Rows>(rows_text);
  ASSERT_TRUE(exact.has_value()) << exact.error();
  EXPECT_EQ(*exact, rows);
}

}  // namespace
