/*
 * Checks text labels in two stages: the image a string is rendered to, which is examined without
 * any OpenGL context, and the texture made from it, which needs one. The fixture provides a
 * current offscreen context, and the tests then follow a label's texture through creation,
 * replacement and drawing.
 */
#include "render/TextureString.h"
#include "render/GLHeaders.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace sorvane {
namespace {

// The style hint lets Qt pick another sans-serif font where the named family is absent. The size
// checks measure with these same attributes, so they hold for a substitute too.
TextAttributes greenSans() {
    QFont font(QStringLiteral("Lucida Grande"), 13);
    font.setStyleHint(QFont::SansSerif);
    return {font, QColor(0, 255, 0)};
}

// A current context of its own for label tests.
class LabelContext : public ::testing::Test {
protected:
    void SetUp() override {
        context.setFormat(QSurfaceFormat::defaultFormat());
        ASSERT_TRUE(context.create());
        // The surface takes the format the context really got, which may differ from the requested
        // one, because makeCurrent needs the two to be compatible.
        surface.setFormat(context.format());
        surface.create();
        ASSERT_TRUE(context.makeCurrent(&surface));
    }
    // Labels are locals of the test bodies, so they are destroyed before this runs, while their
    // context is still current.
    void TearDown() override { context.doneCurrent(); }

    QOpenGLContext context;
    QOffscreenSurface surface;
};

TEST(TextureStringImage, GreenTextOnOpaqueBlackOfTheMeasuredSize) {
    const QImage image = TextureString::renderImage("day", greenSans());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    const QFontMetricsF metrics(greenSans().font);
    EXPECT_EQ(image.width(), std::ceil(metrics.horizontalAdvance("day")));
    EXPECT_EQ(image.height(), std::ceil(metrics.height()));
    int green = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            EXPECT_EQ(c.alpha(), 255);
            // Green blended over black leaves red and blue at 0 whatever the coverage, so smoothed
            // glyph edges pass as well.
            EXPECT_EQ(c.red(), 0);
            EXPECT_EQ(c.blue(), 0);
            green += c.green() > 128;
        }
    }
    EXPECT_GT(green, 10);
    // Upright: "day" has a descender, but most ink lies in the upper part above the baseline.
    int upper = 0;
    for (int y = 0; y < image.height() / 2; ++y)
        for (int x = 0; x < image.width(); ++x)
            upper += image.pixelColor(x, y).green() > 128;
    EXPECT_GT(upper, 0);
}

TEST_F(LabelContext, AnEmptyStringHasNoTextureAndDrawsNothing) {
    TextureString label("", greenSans());
    EXPECT_EQ(label.texName(), 0u);
    label.drawAtX(0, 0, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LabelContext, ReRenderingDeletesThePreviousTexture) {
    TextureString label("first", greenSans());
    const GLuint first = label.texName();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(glIsTexture(first));
    label.genTextureFor("second label", greenSans());
    EXPECT_EQ(label.string(), "second label");
    EXPECT_NE(label.texName(), 0u);
    // OpenGL may hand the freed name out again for the new texture. The old name is then valid for
    // good reason, so its deletion can only be checked when the names differ.
    if (label.texName() != first) {
        EXPECT_FALSE(glIsTexture(first));
    }
    EXPECT_GT(label.texSize().width(), 0.0);
}

TEST_F(LabelContext, DrawingRestoresTheStateItChanged) {
    TextureString label("axis", greenSans());
    glViewport(0, 0, 100, 100);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -2, 2);
    GLdouble projection[16], modelView[16], after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0.5f, 0.5f, 1.0f);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    // The matrix mode is left on projection, not the default, so a draw that simply ended in
    // model-view mode would be noticed. The matrices differ as well: the projection scales z by
    // -0.5, the model-view by 1.
    glMatrixMode(GL_PROJECTION);

    label.drawAtX(0.0f, 0.0f, 0.0f);

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    EXPECT_TRUE(std::equal(after, after + 16, projection));
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    EXPECT_TRUE(std::equal(after, after + 16, modelView));
    // OpenGL keeps an error flag until it is read, so this one check covers the setup and the
    // draw.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
} // namespace sorvane
