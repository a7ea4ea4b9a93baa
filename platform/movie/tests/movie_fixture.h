// Test support: a folder of movies made for the test, and the warnings the layer traces.
#pragma once

#include "platform/os/trace.h"
#include "test_movie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::test {

class MovieFiles {
public:
    MovieFiles() {
        char pattern[] = "/tmp/kestrun-movie-XXXXXX";
        if (!mkdtemp(pattern)) ADD_FAILURE() << "no temporary folder";
        folder_ = pattern;
        previousSink_ =
            setTraceSink([this](TraceLevel level, std::string_view component, std::string_view text) {
                if (level >= TraceLevel::Warning && component == "Movie") warnings_.emplace_back(text);
            });
    }
    ~MovieFiles() {
        setTraceSink(std::move(previousSink_));
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    MovieFiles(const MovieFiles&) = delete;
    MovieFiles& operator=(const MovieFiles&) = delete;

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    // Makes the movie `name` in the folder and returns its path.
    std::string movie(const std::string& name, const TestMovieRecipe& recipe = {}) {
        std::string error;
        const std::string file = path(name);
        EXPECT_TRUE(writeTestMovie(file, recipe, &error)) << name << ": " << error;
        return file;
    }

    std::vector<char> bytesOf(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string write(const std::string& name, const std::vector<char>& bytes) const {
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

protected:
    std::string folder_;
    std::vector<std::string> warnings_;

private:
    TraceSink previousSink_;
};

class MovieFolder : public ::testing::Test, protected MovieFiles {};

} // namespace platform::test
