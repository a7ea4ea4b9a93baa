#include "engine/core/data/param_file_writer.h"

#include "engine/core/data/param_file.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Every value a parameter file can hold reads back as it was written.
TEST(ParamFileWriter, QuotedValuesReadBackUnchanged) {
    const std::string values[] = {
        "plain",
        "two words",
        " leading",
        "trailing ",
        "tab\there",
        "cr\rinside",
        "",
        "a[b c]d",
        "x]y z",
        "[bracket",
        ";not a comment",
        "a=b = c",
        "#include other.txt",
        "Sounds\\dirt 2.wav",
    };
    for (const std::string& v : values) {
        std::string written;
        ASSERT_TRUE(paramTextValue(v, written)) << v;
        ParamSectionSource keys;
        keys.set("Name", written);
        std::string text;
        writeParamSection(text, "Section 2", keys);
        ParamFile file;
        ASSERT_EQ(file.loadText(text), 1);
        ASSERT_EQ(file.selectSection("Section 2"), 1) << text;
        char out[64] = "unset";
        EXPECT_EQ(file.getString("Name", out, sizeof out), 1) << text;
        EXPECT_EQ(std::string(out), v) << text;
    }
}

TEST(ParamFileWriter, ValuesNoFileCanHoldAreRefused) {
    std::string written = "kept";
    for (std::string_view v : {std::string_view("say \"hi\""), std::string_view("two\nlines"),
                               std::string_view("zero\0byte", 9)}) {
        EXPECT_FALSE(paramTextValue(v, written)) << v;
    }
    EXPECT_TRUE(paramTextValue("fine", written));
    EXPECT_EQ(written, "fine");
}

} // namespace
} // namespace engine
