// Images laid out without a size of their own take the one their file has.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/div.hpp"
#include "platform/image_size.hpp"
#include "platform/raster.hpp"
#include "platform/svg.hpp"
#include "platform/test_app.hpp"

namespace image_size_test {

using namespace platform;

namespace {

// A folder of its own for each test, so that parallel runs never share one.
struct Folder {
    std::filesystem::path dir;
    Folder() {
        // mkdtemp overwrites the six X's in place, so `pattern` holds the real path only after the
        // call and `dir` is set last. A failure here marks the test failed but lets it run on, as
        // ADD_FAILURE does not return.
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-image-size-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        dir = pattern;
    }
    // Paths handed out by png() stop existing here, so a Folder has to outlive each window that
    // draws from it. The tests declare it first, which makes it the last to be destroyed.
    ~Folder() { std::filesystem::remove_all(dir); }
    // A PNG of `w` × `h` pixels.
    std::string png(const std::string& name, float w, float h) const {
        Scene scene;
        Quad q;
        // One quad covers the whole scene. Its colour is arbitrary, since the tests look at
        // nothing but the dimensions.
        q.bounds = {{0, 0}, {w, h}};
        q.background = Background(Hsla{0.3f, 1, 0.5f, 1});
        scene.insert(q);
        std::string path = (dir / name).string();
        EXPECT_TRUE(write_png(rasterize_scene(scene, {w, h}, nullptr), path));
        return path;
    }
};

// The bounds of the first image the frame painted.
std::optional<Bounds> painted_image(const Window& window) {
    for (const auto& item : window.scene().items())
        if (auto* image = std::get_if<ImagePrimitive>(&item.primitive)) return image->bounds;
    return std::nullopt;
}

}  // namespace

TEST(ImageSize, FromTheFileHeaderForRegularFilesOnly) {
    Folder f;
    const std::string wide = f.png("wide.png", 40, 20);
    EXPECT_EQ(read_image_natural_size(wide), (Size{40, 20}));
    EXPECT_EQ(read_image_natural_size(f.dir.string()), std::nullopt) << "a folder";
    EXPECT_EQ(read_image_natural_size((f.dir / "missing.png").string()), std::nullopt);
    EXPECT_EQ(read_image_natural_size("wide.png"), std::nullopt) << "a relative path";
    // The name ends in .png but the content is plain text, so an answer based on the extension
    // would be caught.
    std::filesystem::path text = f.dir / "text.png";
    std::FILE* out = std::fopen(text.c_str(), "w");
    std::fputs("not an image", out);
    std::fclose(out);
    EXPECT_EQ(read_image_natural_size(text.string()), std::nullopt);
}

TEST(ImageSize, AnImageWithoutLengthsIsLaidOutAtItsNaturalSizeUpToTheRoom) {
    Folder f;
    const std::string wide = f.png("wide.png", 40, 20);
    struct Case {
        const char* name;
        float room;
        Length width, height;
        // The file is 40 × 20, two to one. A room of 30 therefore gives 30 × 15, a width of 80
        // gives a height of 40, and a height of 10 gives a width of 20.
        Size expected;
    } cases[] = {
        {"natural size", 300, auto_length(), auto_length(), {40, 20}},
        {"narrower room: as wide as it, aspect kept", 30, auto_length(), auto_length(), {30, 15}},
        {"a width given: the height from the aspect", 300, px(80), auto_length(), {80, 40}},
        {"a height given: the width from the aspect", 300, auto_length(), px(10), {20, 10}},
        {"both given: as given", 300, px(10), px(10), {10, 10}},
    };
    for (const Case& c : cases) {
        TestApp t;
        auto window = t.open_window([&](Window&, App&) -> AnyElement {
            return div().w(px(c.room)).child(img(wide).size(c.width, c.height));
        });
        window->draw();
        auto bounds = painted_image(*window);
        // Stops the test before an empty optional is dereferenced on the next line.
        ASSERT_TRUE(bounds) << c.name;
        EXPECT_EQ(bounds->size, c.expected) << c.name;
    }
    // An image that cannot be read keeps the empty box it always had.
    TestApp t;
    auto window = t.open_window([&](Window&, App&) -> AnyElement {
        return div().w(px(300)).child(img((f.dir / "missing.png").string()));
    });
    window->draw();
    auto bounds = painted_image(*window);
    // Painting no image at all and painting one without area both pass.
    EXPECT_TRUE(!bounds || bounds->size.width * bounds->size.height == 0);
}

}  // namespace image_size_test
