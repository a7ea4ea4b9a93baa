// The mouse cursor the PC build draws itself: a screen-space quad with the image of its
// state (up, over or down), placed at the mouse position that the window procedure keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class BaseTextureMap;
}

namespace pc {

// The mouse position in pixels, as the window procedure last saw it.
struct CursorPosition {
    float x = 0.0f, y = 0.0f;
};
CursorPosition& cursorPosition();

// A PNG image as 32-bit pixels, bytes blue, green, red, alpha, rows top first. False with
// the reason for bytes that are not a PNG the library reads.
bool decodePng(const std::uint8_t* bytes, std::size_t size, std::uint32_t& width, std::uint32_t& height,
               std::vector<std::uint8_t>& bgra, std::string* error);

class UICursor {
public:
    enum State : std::int32_t { Up = 0, Over = 1, Down = 2 };
    struct Vertex {
        float x = 0, y = 0, z = 0, rhw = 1;
        float u = 0, v = 0;
    };
    static constexpr const char* ImageNames[3] = {"Data\\Tex\\UIcursorUp.png", "Data\\Tex\\UICursorOver.png",
                                                  "Data\\Tex\\UICursorDown.png"};

    UICursor();
    ~UICursor();
    UICursor(const UICursor&) = delete;
    UICursor& operator=(const UICursor&) = delete;

    // Without force nothing changes while the state is not up, and the result is 0;
    // otherwise the former state.
    std::int32_t setState(std::int32_t state, bool force);
    // The quad at the cursor position: a triangle strip from the lower left corner.
    void updateQuad();
    // The three images through the file system; the cursor takes the size of the up image.
    // False (traced) when one does not load; that state then draws nothing.
    bool loadImages();
    // The quad with the current state's image, alpha-blended, over everything.
    void draw();

    Vertex quad[4];
    float width = 32.0f, height = 32.0f;
    std::int32_t cursorState = Up;
    std::int32_t previousState = Up;
    std::uint8_t stateForced = 0;
    engine::BaseTextureMap* images[3] = {};
};

} // namespace pc
