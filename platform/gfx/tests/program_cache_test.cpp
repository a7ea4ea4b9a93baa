// The program cache: keys whose program texts are the same share one linked program, which
// lives while any of its keys does.
#include "platform/gfx/program_cache.h"
#include "platform/gfx/tests/device_fixture.h"

#include "platform/gfx/gl.h"
#include "platform/os/trace.h"

#include <string>

namespace platform::test {
namespace {

using ProgramCacheTest = DeviceTest;

const std::string kVertexProgram = R"(void main() {
    gl_Position = vec4(aPosition.xyz, 1.0);
    oDiffuse = aColor0;
})";

// A key drawing with a vertex program of the device's: the layout fields the key carries
// do not reach the program's text.
ProgramKey programKey(uint32_t vertexShader, uint8_t hasNormal) {
    ProgramKey key;
    key.vertexShader = vertexShader;
    key.hasNormal = hasNormal;
    key.hasColor0 = 1;
    return key;
}

TEST_F(ProgramCacheTest, KeysWithTheSameTextsShareOneProgram) {
    ProgramCache cache;
    const ProgramKey a = programKey(1, 0), b = programKey(1, 1);
    ASSERT_FALSE(a == b);
    ASSERT_EQ(ProgramCache::vertexShaderSource(a, &kVertexProgram),
              ProgramCache::vertexShaderSource(b, &kVertexProgram));
    ASSERT_EQ(ProgramCache::fragmentShaderSource(a), ProgramCache::fragmentShaderSource(b));

    Program* first = cache.get(a, &kVertexProgram);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.get(b, &kVertexProgram), first);
    EXPECT_EQ(cache.get(a, &kVertexProgram), first);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.builtCount(), 1u);

    // Another text is another program.
    ProgramKey fixedFunction;
    Program* other = cache.get(fixedFunction, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_NE(other->name, first->name);
    EXPECT_EQ(cache.builtCount(), 2u);
}

TEST_F(ProgramCacheTest, ASharedProgramLivesUntilItsLastKeyIsForgotten) {
    ProgramCache cache;
    // Two vertex programs of the same text, as two materials loading one file would make.
    const ProgramKey a = programKey(1, 0), b = programKey(2, 1);
    Program* shared = cache.get(a, &kVertexProgram);
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(cache.get(b, &kVertexProgram), shared);
    const GLuint name = shared->name;

    cache.forgetVertexShader(1);
    EXPECT_TRUE(glIsProgram(name));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.builtCount(), 1u);
    EXPECT_EQ(cache.get(b, &kVertexProgram), shared);

    glUseProgram(0); // a program in use is only marked for deletion
    cache.forgetVertexShader(2);
    EXPECT_FALSE(glIsProgram(name));
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.builtCount(), 0u);

    // Asked again, the text is built anew.
    Program* again = cache.get(a, &kVertexProgram);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(glIsProgram(again->name));
}

TEST_F(ProgramCacheTest, ATextThatDoesNotBuildIsRefusedForEveryKeyThatNamesIt) {
    const TraceSink previous = setTraceSink([](TraceLevel, std::string_view, std::string_view) {});
    ProgramCache cache;
    const std::string broken = "void main() { this is not glsl; }";
    EXPECT_EQ(cache.get(programKey(1, 0), &broken), nullptr);
    EXPECT_EQ(cache.get(programKey(1, 1), &broken), nullptr);
    EXPECT_EQ(cache.get(programKey(1, 0), &broken), nullptr);
    EXPECT_EQ(cache.builtCount(), 1u);
    cache.forgetVertexShader(1);
    EXPECT_EQ(cache.builtCount(), 0u);
    setTraceSink(previous);
}

} // namespace
} // namespace platform::test
