#include "editor/product/AlgorithmIcons.h"

#include "ui/GuiTestBench.h"

namespace
{
using AlgorithmIconsTest = gui::GuiTest;

// The horizontal centre of a shape's bounds.
float centreX (const AlgorithmIcons::Shape& shape)
{
    return shape.path.getBounds().getCentreX();
}

bool opaqueWhite (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240;
}

TEST_F (AlgorithmIconsTest, ShapesSitWhereEachAlgorithmPutsThem)
{
    struct Row
    {
        const char* name;
        int kind;
        size_t shapeCount;
        // Centres of the microphone capsules and of the large wave (0: none).
        std::vector<float> capsules;
        float largeWave;
    };
    const Row rows[] = {
        { "wave, arrow, microphone", 0, 5, { 169.6f }, 30.4f },
        { "microphone, arrow, wave", 1, 5, { 30.4f }, 169.6f },
        { "microphone, arrow, microphone", 2, 6, { 30.4f, 169.6f }, 0.0f },
        { "kind below the range draws kind 0", -3, 5, { 169.6f }, 30.4f },
        { "kind above the range draws kind 2", 7, 6, { 30.4f, 169.6f }, 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto shapes = AlgorithmIcons::shapes (row.kind);
        ASSERT_EQ (shapes.size(), row.shapeCount);

        std::vector<float> capsules;
        for (const auto& shape : shapes)
            if (shape.strokeWidth == 0.0f && shape.path.getBounds().getHeight() > 50.0f)
                capsules.push_back (centreX (shape));
        ASSERT_EQ (capsules.size(), row.capsules.size());
        for (size_t i = 0; i < capsules.size(); ++i)
            EXPECT_NEAR (capsules[i], row.capsules[i], 0.01f);

        // The small wave and the arrow stay in the middle, the arrow pointing right.
        const auto arrow = shapes[shapes.size() - (row.largeWave > 0.0f ? 2 : 1)].path.getBounds();
        EXPECT_NEAR (arrow.getRight(), 127.0f, 0.01f);
        EXPECT_NEAR (arrow.getX(), 115.0f, 0.01f);

        if (row.largeWave > 0.0f)
        {
            const auto& wave = shapes.back();
            EXPECT_NEAR (centreX (wave), row.largeWave, 0.01f);
            EXPECT_NEAR (wave.path.getBounds().getHeight(), 64.0f, 0.5f);
            EXPECT_FLOAT_EQ (wave.strokeWidth, 9.000001f);
        }
    }
}

TEST_F (AlgorithmIconsTest, PicturesAreWhiteOnTransparent)
{
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE (kind);
        const auto image = AlgorithmIcons::createImage (kind);
        ASSERT_EQ (image.getWidth(), 200);
        ASSERT_EQ (image.getHeight(), 200);
        EXPECT_EQ (gui::pixelAt (image, 2, 2).getAlpha(), 0);
        // The arrow's body is filled.
        EXPECT_TRUE (opaqueWhite (gui::pixelAt (image, 120, 100)));
        // A capsule on the right (0, 2) or the large wave's crest on the right (1).
        EXPECT_TRUE (opaqueWhite (kind == 1 ? gui::pixelAt (image, 156, 68) : gui::pixelAt (image, 170, 80)));
        // The left half: the large wave's trough (0) or a capsule (1, 2).
        EXPECT_TRUE (opaqueWhite (kind == 0 ? gui::pixelAt (image, 44, 132) : gui::pixelAt (image, 30, 80)));

        juce::Image onDark (juce::Image::ARGB, 200, 200, true);
        {
            juce::Graphics g (onDark);
            g.fillAll (juce::Colour (0xff1d1d1d));
            g.drawImageAt (image, 0, 0);
        }
        gui::writeSnapshot (onDark, "editor/algorithm-" + juce::String (kind));
    }
}
} // namespace
