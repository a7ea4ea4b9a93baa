// Movies made from sources read back through the game's movie reader, tag by tag, and the
// action assembler's bytes.
#include "engine/render/icon.h"
#include "engine/ui/flash/swf_movie.h"
#include "tools/flash_build/flash_writer.h"

#include <gtest/gtest.h>

namespace {

struct Built {
    flashbuild::MovieSource source;
    flashbuild::BuiltMovie built;
    ui::SWFTagManager manager;
    ui::SWFMovie movie;
    ui::SWFFontList fonts;
    std::string error;
    bool ok = false;

    explicit Built(const std::string& text) {
        manager.init(nullptr);
        ok = flashbuild::parseMovieSource(text, source, error) &&
             flashbuild::buildMovie(source, built, error) &&
             movie.loadFromBytes(built.movie, manager, &error) &&
             (built.fonts.empty() || fonts.read(built.fonts, &error));
    }
    template <typename T> const T& tag(std::size_t position, std::uint8_t kind) const {
        EXPECT_EQ(movie.tags.at(position - 1)->kind, kind) << position;
        return *static_cast<const T*>(movie.tags.at(position - 1));
    }
};

const std::string everyKind = std::string(R"(# One definition of every kind the tool writes.
movie 320 240 24
background 10 20 30 255
shape box
  fill 255 0 0 255
  move 0 0
  line 40 0
  curve 50 20 40 40
  line 0 40
  close
  stroke 2 0 0 255 128 material 2
  move 0 0
  line 40 0
  bitmap 7 material 3
  move 0 50
  line 20 50
  line 20 70
  line 0 70
  close
end
font sans ")") + KESTRUN_TTF + R"(" "Hiy "
text hello sans 20 0 0 0 255 10 30 "Hi y"
edit title glyph sans height 12 bounds 0 0 100 40 wrap align centre margins 2 3 colour 1 2 3 4 material 1 var "TXT___Title"
edit score device "Tiny" height 10 bounds 5 6 105 46 lines 3 wrap align right leading 2 fontmaterial "TinyFont" table "Menu" var "TXT___Score" instance "scoreField"
sprite spin
  frame "mjfr start"
    place box 1 at 10 -5 scale 2 0.5 multiply 255 255 255 128 name "a"
    actions
      push "x" 1
      setVariable
      stop
    end
  frame
    move 1 at 3 4
    move 1 add 9 8 7 6
    move 1 rotate 90 multiply 1 2 3 4
    label "later"
    remove 1
end
button ok
  show box 1 up,over at 1 2
  show box 2 hit
  on 8
    play
  end
end
font inline ")" + std::string(KESTRUN_TTF) +
                              R"(" "oK " embedded
text okText inline 16 255 255 255 255 4 20 "OK ok"
morph grow
  fill 0 255 0 255
  move 0 0
  line 10 0
  line 10 10
  close
  stroke 1 0 0 0 255
  move 0 0
  line 10 0
to
  fill 0 0 255 128
  move 0 0
  line 30 0
  curve 40 10 30 20
  close
  stroke 3 9 9 9 255
  move 0 0
  line 30 0
end
empty
frame "first"
  place spin 1
  place ok 2 name "okButton"
frame
  place hello 3
  place title 4
  place score 5
)";

TEST(FlashBuild, EveryTagReadsBackAsWritten) {
    Built b(everyKind);
    ASSERT_TRUE(b.ok) << b.error;
    ui::SWFMovie& m = b.movie;
    EXPECT_EQ(m.stage, (ui::SWFBounds{0, 0, 6400, 4800}));
    EXPECT_EQ(m.frameRate, 24.0f);
    ASSERT_EQ(m.tags.size(), 12u);
    EXPECT_EQ(m.tags[11]->kind, ui::SWFKindTag);

    EXPECT_EQ((b.tag<ui::SWFTagSetBackgroundColor>(1, 2).colour), (ui::SWFRgba{10, 20, 30, 255}));

    const auto& shape = b.tag<ui::SWFTagDefineShape3>(2, 1);
    ASSERT_EQ(shape.shape.records.size(), 3u);
    const auto& fill = shape.shape.records[0];
    EXPECT_EQ(fill.colour, (ui::SWFRgba{255, 0, 0, 255}));
    EXPECT_EQ(fill.materialNumber, 0);
    EXPECT_EQ(shape.shape.records[1].colour, (ui::SWFRgba{0, 0, 255, 128}));
    EXPECT_EQ(shape.shape.records[1].materialNumber, 2);
    EXPECT_EQ(shape.shape.records[1].vertexCount, 4);
    EXPECT_EQ(shape.shape.records[2].colour, (ui::SWFRgba{255, 255, 255, 255}));
    EXPECT_EQ(shape.shape.records[2].materialNumber, 3);
    // The curve bulges to x 45, the stroke one pixel beyond the top edge.
    EXPECT_EQ(shape.bounds.xMin, 0);
    EXPECT_EQ(shape.bounds.yMin, -20);
    EXPECT_NEAR(shape.bounds.xMax, 900, 2);
    EXPECT_EQ(shape.bounds.yMax, 1400);
    // Bitmap vertices carry coordinates across the region.
    const auto& verts = m.graphics.geometry->vertices();
    const auto& bitmap = shape.shape.records[2];
    for (int i = 0; i < bitmap.vertexCount; ++i) {
        const auto& v = verts[static_cast<std::size_t>(bitmap.firstVertex + i)];
        EXPECT_FLOAT_EQ(v.u, v.x / 20.0f);
        EXPECT_FLOAT_EQ(v.v, (v.y - 50) / 20.0f);
    }

    const auto& font = b.tag<ui::SWFTagDefineFont2>(3, 17);
    EXPECT_EQ(font.name, "sans");
    EXPECT_NE(b.fonts.getGlyph("SANS", 'H'), nullptr);
    EXPECT_EQ(b.fonts.getGlyph("sans", 'x'), nullptr);
    EXPECT_EQ(b.fonts.getGlyph("sans", ' ')->shape.records.size(), 0u);

    const auto& text = b.tag<ui::SWFTagDefineText>(4, 4);
    ASSERT_EQ(text.records.size(), 2u);
    EXPECT_EQ(text.records[0].font, 3);
    EXPECT_EQ(text.records[0].height, 400);
    EXPECT_EQ(text.records[0].x, 200);
    EXPECT_EQ(text.records[0].y, 600);
    ASSERT_EQ(text.records[1].glyphs.size(), 4u);
    EXPECT_EQ(text.records[1].glyphs[1].code, 'i');

    const auto& title = b.tag<ui::SWFTagDefineEditTextGlyph>(5, 12);
    EXPECT_EQ(title.variableName, "TXT___Title");
    EXPECT_EQ(title.fontReference, 3);
    EXPECT_EQ(title.fontHeight, 240);
    EXPECT_EQ(title.alignment, 2);
    EXPECT_EQ(title.leftMargin, 40);
    EXPECT_EQ(title.rightMargin, 60);
    EXPECT_EQ(title.colour, (ui::SWFRgba{1, 2, 3, 4}));
    EXPECT_TRUE(title.flags & ui::SWFTagDefineEditText::WordWrap);
    EXPECT_EQ(title.materialNumber, 1);

    const auto& score = b.tag<ui::SWFTagDefineEditTextDevice>(6, 13);
    EXPECT_EQ(score.instanceName, "scoreField");
    EXPECT_EQ(score.screenFontName, "Tiny");
    EXPECT_EQ(score.fontMaterialName, "TinyFont");
    EXPECT_EQ(score.textTableName, "Menu");
    EXPECT_EQ(score.maxLineCount, 3);
    EXPECT_EQ(score.wrapMode, 1);
    EXPECT_EQ(score.leading, 40);
    EXPECT_EQ(score.bounds, (ui::SWFBounds{100, 120, 2100, 920}));
    EXPECT_EQ(m.findEditText("SCOREFIELD"), &score);
    ASSERT_EQ(m.editTexts.size(), 2u);

    const auto& sprite = b.tag<ui::SWFTagDefineSprite>(7, 14);
    ASSERT_EQ(sprite.frames.size(), 2u);
    EXPECT_EQ(sprite.frames[0].label, "mjfr start");
    EXPECT_FALSE(sprite.frames[1].hasLabel);
    ASSERT_EQ(sprite.frames[0].tags.size(), 2u);
    const auto* place = static_cast<const ui::SWFTagPlaceObject2*>(sprite.frames[0].tags[0]);
    EXPECT_EQ(place->kind, ui::SWFKindPlaceObject);
    EXPECT_EQ(place->character, 2);
    EXPECT_EQ(place->depth, 1);
    ASSERT_NE(place->placement.matrix, nullptr);
    EXPECT_EQ(place->placement.matrix->tx, 200);
    EXPECT_EQ(place->placement.matrix->ty, -100);
    EXPECT_FLOAT_EQ(place->placement.matrix->scaleX, 2);
    EXPECT_FLOAT_EQ(place->placement.matrix->scaleY, 0.5f);
    ASSERT_NE(place->placement.colorTransform, nullptr);
    EXPECT_EQ(place->placement.colorTransform->mulA, 128);
    EXPECT_EQ(place->placement.name, "a");
    const auto* action = static_cast<const ui::SWFTagDoAction*>(sprite.frames[0].tags[1]);
    EXPECT_EQ(action->code, std::string("\x96\x08\x00\x00x\x00\x07\x01\x00\x00\x00\x1d\x07\x00", 14));
    const auto& later = sprite.frames[1].tags;
    ASSERT_EQ(later.size(), 5u);
    EXPECT_EQ(later[0]->kind, ui::SWFKindPlaceObjectMM);
    EXPECT_EQ(static_cast<const ui::SWFTagPlaceObject2MM*>(later[0])->matrix.tx, 60);
    EXPECT_EQ(later[1]->kind, ui::SWFKindPlaceObjectMCX);
    EXPECT_EQ(static_cast<const ui::SWFTagPlaceObject2MCX*>(later[1])->colorTransform.addB, 7);
    ASSERT_EQ(later[2]->kind, ui::SWFKindPlaceObjectMMCX);
    const auto* both = static_cast<const ui::SWFTagPlaceObject2MMCX*>(later[2]);
    EXPECT_NEAR(both->matrix.rotateSkew0, 1.0f, 1e-6);
    EXPECT_NEAR(both->matrix.rotateSkew1, -1.0f, 1e-6);
    EXPECT_EQ(both->colorTransform.mulG, 2);
    EXPECT_EQ(later[3]->kind, ui::SWFKindFrameLabel);
    EXPECT_EQ(static_cast<const ui::SWFTagFrameLabel*>(later[3])->label, "later");
    EXPECT_EQ(later[4]->kind, ui::SWFKindRemoveObject);
    EXPECT_EQ(static_cast<const ui::SWFTagRemoveObject2*>(later[4])->depth, 1);

    const auto& button = b.tag<ui::SWFTagDefineButton2>(8, 11);
    ASSERT_EQ(button.records.size(), 2u);
    EXPECT_EQ(button.records[0].character, 2);
    EXPECT_EQ(button.records[0].states, 3);
    EXPECT_EQ(button.records[0].matrix.ty, 40);
    EXPECT_EQ(button.records[1].states, 8);
    ASSERT_EQ(button.actions.size(), 1u);
    EXPECT_EQ(button.actions[0].conditions, 8);
    EXPECT_EQ(button.actions[0].code, std::string("\x06\x00", 2));

    ASSERT_EQ(m.root->frames.size(), 2u);
    EXPECT_EQ(m.root->frames[0].label, "first");
    const auto* okPlace = static_cast<const ui::SWFTagPlaceObject2*>(m.root->frames[0].tags[1]);
    EXPECT_EQ(okPlace->character, 8);
    EXPECT_EQ(okPlace->placement.matrix, nullptr);
    EXPECT_EQ(okPlace->placement.name, "okButton");
    EXPECT_EQ(m.root->frames[1].tags.size(), 3u);

    // An embedded font holds its glyphs in code order; a text in it finds them by place.
    const auto& inline_ = b.tag<ui::SWFTagDefineFont1>(9, 3);
    EXPECT_EQ(inline_.font.glyphCount, 3);
    ASSERT_EQ(inline_.font.glyphShapes.size(), 3u);
    EXPECT_EQ(inline_.font.glyphShapes[0].records.size(), 1u);
    EXPECT_EQ(inline_.font.glyphShapes[2].records.size(), 0u); // the space has no outline
    EXPECT_EQ(inline_.font.glyphShapes[1].records[0].materialNumber, 1);
    EXPECT_EQ(inline_.info.name, "inline");
    EXPECT_EQ(inline_.info.codes, (std::vector<std::uint16_t>{'o', 'K', ' '}));
    ASSERT_EQ(inline_.values.size(), 3u);
    EXPECT_GT(inline_.values[0], 0);
    EXPECT_EQ(b.fonts.findFont("inline"), nullptr); // not in the font file
    const auto& okText = b.tag<ui::SWFTagDefineText>(10, 4);
    ASSERT_EQ(okText.records.size(), 2u);
    EXPECT_EQ(okText.records[0].font, 9);
    std::vector<std::int32_t> indexes;
    for (const auto& g : okText.records[1].glyphs)
        indexes.push_back(g.glyphIndex);
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{-1, 1, 2, 0, -1})); // no 'O' nor 'k'

    // A morph pairs each start region with its end region.
    const auto& grow = b.tag<ui::SWFTagDefineMorphShape>(11, 16);
    EXPECT_EQ(grow.shapeNumber, 0);
    EXPECT_EQ(grow.startBounds.xMax, 200);
    EXPECT_NEAR(grow.endBounds.xMax, 700, 2);
    ASSERT_EQ(grow.fillStyles.styles.size(), 1u);
    EXPECT_EQ(grow.fillStyles.styles[0].kind, 5);
    EXPECT_EQ(grow.fillStyles.styles[0].colour, (ui::SWFRgba{0, 255, 0, 255}));
    EXPECT_EQ(grow.fillStyles.styles[0].endColour, (ui::SWFRgba{0, 0, 255, 128}));
    ASSERT_EQ(grow.lineStyles.styles.size(), 1u);
    EXPECT_EQ(grow.lineStyles.styles[0].kind, 10);
    EXPECT_EQ(grow.lineStyles.styles[0].width, 20);
    EXPECT_EQ(grow.lineStyles.styles[0].endWidth, 60);
    EXPECT_EQ(grow.lineStyles.styles[0].endColour, (ui::SWFRgba{9, 9, 9, 255}));
    ASSERT_EQ(grow.startShape.records.size(), 2u);
    ASSERT_EQ(grow.endShape.records.size(), 2u);
    EXPECT_EQ(grow.endShape.records[0].colour, (ui::SWFRgba{0, 0, 255, 128}));
    EXPECT_GT(grow.endShape.records[0].vertexCount, grow.startShape.records[0].vertexCount);

    // Materials are numbered up to the highest used; each counts its vertices.
    ASSERT_EQ(m.materials.count(), 4);
    std::int32_t total = 0;
    for (int i = 0; i < 4; ++i)
        total += b.movie.materials.getByNumber(i)->vertexTotal;
    EXPECT_EQ(static_cast<std::uint32_t>(total), m.graphics.vertexCount);
    EXPECT_EQ(b.movie.materials.getByNumber(2)->vertexTotal, 4);

    // Glyph strips lie in the movie's buffer, ahead of the shapes.
    const auto* h = b.fonts.getGlyph("sans", 'H');
    ASSERT_EQ(h->shape.records.size(), 1u);
    EXPECT_LT(h->shape.records[0].firstVertex + h->shape.records[0].vertexCount, fill.firstVertex + 1);
    EXPECT_EQ(h->shape.records[0].materialNumber, 1);
}

TEST(FlashBuild, PreparedTextsUseTheBuiltFonts) {
    Built b(everyKind);
    ASSERT_TRUE(b.ok) << b.error;
    for (ui::SWFTagDefineEditText* field : b.movie.editTexts)
        field->setText("Hi Hi Hi Hi Hi Hi Hi Hi");
    b.movie.linkTags(&b.fonts, nullptr);
    const auto& text = b.tag<ui::SWFTagDefineText>(4, 4);
    ASSERT_NE(text.layout, nullptr);
    ASSERT_EQ(text.layout->glyphs.size(), 4u);
    EXPECT_EQ(text.layout->glyphs[0].shape, &b.fonts.getGlyph("sans", 'H')->shape);
    EXPECT_FLOAT_EQ(text.layout->runMatrix.scaleX, 400.0f / 1024);
    const auto& title = b.tag<ui::SWFTagDefineEditTextGlyph>(5, 12);
    // "Hi " is about 16 pixels at 12 pixels high; 95 pixels hold five of them.
    ASSERT_EQ(title.lines.size(), 2u);
    EXPECT_EQ(title.lines[0].glyphs.size(), 17u);
    const auto& score = b.tag<ui::SWFTagDefineEditTextDevice>(6, 13);
    EXPECT_EQ(score.linesUsed, 1); // no screen font: split at line breaks
}

TEST(FlashBuild, GradientsAreBakedIntoTexturesDrawnAsBitmaps) {
    Built b("shape g\n  gradient linear sky material 5\n  stop 0 255 0 0 255\n  stop 255 0 0 255 255\n"
            "  move 10 10\n  line 50 10\n  line 50 30\n  line 10 30\n  close\n"
            "  gradient radial glow\n  stop 0 255 255 255 255\n  stop 128 0 255 0 255\n  stop 255 0 0 0 0\n"
            "  move 0 0\n  line 8 0\n  line 8 8\nend\n");
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.built.textures.size(), 2u);
    const auto& [skyName, sky] = b.built.textures[0];
    EXPECT_EQ(skyName, "sky");
    ASSERT_EQ(sky.size(), 18u + 256 * 4);
    EXPECT_EQ(sky[2], 2);                   // uncompressed true colour
    EXPECT_EQ(sky[12] | sky[13] << 8, 256); // width
    EXPECT_EQ(sky[16], 32);
    const auto bgra = [&](const std::vector<std::uint8_t>& image, int i) {
        const std::size_t at = 18 + 4 * static_cast<std::size_t>(i);
        return ui::SWFRgba{image[at + 2], image[at + 1], image[at], image[at + 3]};
    };
    EXPECT_EQ(bgra(sky, 0), (ui::SWFRgba{255, 0, 0, 255}));
    EXPECT_EQ(bgra(sky, 255), (ui::SWFRgba{0, 0, 255, 255}));
    EXPECT_EQ(bgra(sky, 128).r, 127);
    const auto& glow = b.built.textures[1].second;
    ASSERT_EQ(glow.size(), 18u + 64 * 64 * 4);
    EXPECT_GE(bgra(glow, 32 * 64 + 32).r, 240); // the centre is the first stop's
    EXPECT_EQ(bgra(glow, 32 * 64 + 32).g, 255);
    EXPECT_EQ(bgra(glow, 0).a, 0);
    // Each region draws its texture across its bounds, with an opaque white record colour.
    const auto& shape = b.tag<ui::SWFTagDefineShape3>(1, 1);
    ASSERT_EQ(shape.shape.records.size(), 2u);
    const auto& r = shape.shape.records[0];
    EXPECT_EQ(r.materialNumber, 5);
    EXPECT_EQ(r.colour, (ui::SWFRgba{255, 255, 255, 255}));
    for (int i = 0; i < r.vertexCount; ++i) {
        const auto& v = b.movie.graphics.geometry->vertices()[static_cast<std::size_t>(r.firstVertex + i)];
        EXPECT_FLOAT_EQ(v.u, (v.x - 10) / 40);
        EXPECT_FLOAT_EQ(v.v, (v.y - 10) / 20);
    }
}

TEST(FlashBuild, RefusesSourcesItCannotBuild) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"shape a\n  move 0 0\nend\n", "before its fill"},
        {"shape a\n  fill 1 2 3\nend\n", "needs a number"},
        {"shape a\n  fill 1 2 3 256\nend\n", "out of range"},
        {"shape a\n  fill 1 2 3 4\n  line 1 1\nend\n", "before its \"move\""},
        {"shape a\n  fill 1 2 3 4\n", "without its \"end\""},
        {"frame\n  place nothing 1\n", "not defined before"},
        {"shape a\nend\nframe\n  place a 0\n", "depth 0"},
        {"shape a\nend\nshape a\nend\n", "defined twice"},
        {"sprite s\n  frame\n    place s 1\nend\n", "not defined before"},
        {"frame\n  actions\n    jump nowhere\n  end\n", "unknown label"},
        {"frame\n  actions\n    fly\n  end\n", "unknown action"},
        {"text t nofont 10 0 0 0 255 0 0 \"x\"\n", "not defined before"},
        {"font f \"missing.ttf\"\n", "cannot read"},
        {"frame\n  move 1\n", "needs a transform"},
        {"frame \"unclosed\n", "closing quote"},
        {"frame\n  place\n", "needs more values"},
        {"widget w\n", "unknown definition"},
        {"shape a\nend\nframe\n  place a 1 at 2000 0\n", "beyond 1638"},
        {"shape a\nend\nframe\n  place a 1 scale 1e39 1\n", "scale beyond"},
        {"shape a\nend\nframe\n  place a 1 at nan 0\n", "needs a number"},
        {"shape a\n  fill 1 1 1 255\n  move inf 0\nend\n", "needs a number"},
        {"shape a\n  gradient linear sky\n  stop 0 1 1 1 255\n  move 0 0\nend\n", "two stops"},
        {"shape a\n  gradient linear sky\n  stop 9 1 1 1 255\n  stop 2 1 1 1 255\nend\n", "out of order"},
        {"shape a\n  gradient conic sky\nend\n", "\"linear\" or \"radial\""},
        {"shape a\n  gradient linear ../sky\nend\n", "plain name"},
        {"shape a\n  fill 1 1 1 255\n  stop 0 1 1 1 255\nend\n", "outside a gradient"},
        {"morph m\n  fill 1 1 1 255\n  move 0 0\nend\n", "needs its \"to\""},
        {"morph m\n  fill 1 1 1 255\nto\nend\n", "different region counts"},
        {"morph m\n  fill 1 1 1 255\nto\n  stroke 1 1 1 1 255\nend\n", "differs in kind"},
        {"morph m\n  gradient linear a\n  stop 0 1 1 1 1\n  stop 9 1 1 1 1\nto\n"
         "  gradient linear b\n  stop 0 1 1 1 1\n  stop 9 1 1 1 1\nend\n",
         "no gradients"},
        {"font f \"x.ttf\" \"ab\" inline\n", "\"embedded\""},
    };
    for (const Case& c : cases) {
        Built b(c.source);
        EXPECT_FALSE(b.ok) << c.source;
        EXPECT_NE(b.error.find(c.message), std::string::npos) << c.source << ": " << b.error;
    }
}

TEST(FlashAssembler, WritesEachActionAndItsOperands) {
    struct Case {
        const char* line;
        std::string bytes;
    };
    const Case cases[] = {
        {"nextFrame", "\x04"},
        {"getVariable", "\x1c"},
        {"gotoFrame 300", std::string("\x81\x02\x00\x2c\x01", 5)},
        {"constantPool \"a\" \"bc\"", std::string("\x88\x07\x00\x02\x00"
                                                  "a\0bc\0",
                                                  10)},
        {"setTarget \"/menu\"", std::string("\x8b\x06\x00/menu\0", 9)},
        {"goToLabel \"in\"", std::string("\x8c\x03\x00in\0", 6)},
        {"push true undefined c3 -2",
         std::string("\x96\x0a\x00\x05\x01\x03\x08\x03\x07\xfe\xff\xff\xff", 13)},
        {"push 0.5", std::string("\x96\x05\x00\x01\x00\x00\x00\x3f", 8)},
        {"gotoFrame2 play", std::string("\x9f\x01\x00\x01", 4)},
    };
    for (const Case& c : cases) {
        std::string code, error;
        ASSERT_TRUE(flashbuild::assembleActions({c.line}, code, error)) << c.line << ": " << error;
        EXPECT_EQ(code, c.bytes + std::string(1, '\0')) << c.line;
        EXPECT_TRUE(ui::isWellFormedActionCode(code)) << c.line;
    }
    // Jumps count from the end of their own action, backwards too.
    std::string code, error;
    ASSERT_TRUE(
        flashbuild::assembleActions({"top:", "play", "if top", "jump end", "stop", "end:"}, code, error))
        << error;
    EXPECT_EQ(code, std::string("\x06\x9d\x02\x00\xfa\xff\x99\x02\x00\x01\x00\x07\x00", 13));
    for (const char* bad : {"push", "gotoFrame -1", "gotoFrame2 maybe", "stop now", "setTarget /x"})
        EXPECT_FALSE(flashbuild::assembleActions({bad}, code, error)) << bad;
}

} // namespace
