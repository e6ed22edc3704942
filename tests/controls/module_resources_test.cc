/*
 * Checks the pictures stored in the controls module by reading their raw bytes. A picture is
 * reached in three steps: find_resource gives a handle, load_resource turns it into a second one,
 * and lock_resource turns that into a pointer. Header fields are then read at fixed offsets, and a
 * last test breaks the chain on purpose.
 */
#include "controls/resources/module_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "controls/control_classes.h"

namespace res = yorbolec::res;

namespace {

// Copied out, because the offset need not be aligned for the type.
int32_t field32(const void* bytes, size_t at) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(bytes) + at, sizeof v);
  return v;
}
int16_t field16(const void* bytes, size_t at) {
  int16_t v;
  std::memcpy(&v, static_cast<const char*>(bytes) + at, sizeof v);
  return v;
}

const void* load(int id, res::ResourceType type, size_t* size) {
  res::ResourceHandle found = res::find_resource(id, type);
  if (!found) return nullptr;
  *size = res::sizeof_resource(found);
  return res::lock_resource(res::load_resource(found));
}

TEST(OlecResources, EachControlsToolboxBitmapIsA16ColourPictureOf16By15) {
  for (int k = 0; k < yorbolec::kKindCount; ++k) {
    int id = yorbolec::control_class(static_cast<yorbolec::Kind>(k)).bitmap;
    SCOPED_TRACE(id);
    size_t size = 0;
    const void* bits = load(id, res::kBitmap, &size);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(size, 224u);  // header, 16 colours, 15 rows of 8 bytes
    EXPECT_EQ(field32(bits, 0), 40);
    EXPECT_EQ(field32(bits, 4), 16);
    EXPECT_EQ(field32(bits, 8), 15);
    EXPECT_EQ(field16(bits, 14), 4);
  }
}

TEST(OlecResources, IconOneIsA32By32ImageWithItsMask) {
  size_t size = 0;
  const void* image = load(1, res::kIcon, &size);
  ASSERT_NE(image, nullptr);
  // The header, 16 colours of 4 bytes, 32 picture rows of 16 bytes and 32 mask rows of 4 bytes.
  EXPECT_EQ(size, 40u + 64u + 512u + 128u);
  EXPECT_EQ(field32(image, 4), 32);
  EXPECT_EQ(field32(image, 8), 64);  // the colour rows and the mask
  EXPECT_EQ(field16(image, 14), 4);
}

TEST(OlecResources, UnknownNumbersTypesAndHandlesGiveNothing) {
  EXPECT_EQ(res::find_resource(9, res::kBitmap), 0u);
  EXPECT_EQ(res::find_resource(2, res::kIcon), 0u);
  EXPECT_EQ(res::find_resource(0, res::kBitmap), 0u);
  res::ResourceHandle found = res::find_resource(1, res::kBitmap);
  ASSERT_NE(found, 0u);
  EXPECT_EQ(res::lock_resource(found), nullptr);  // not loaded
  // A handle that load_resource gave is not one it takes, so loading twice fails like an unknown
  // number.
  EXPECT_EQ(res::load_resource(res::load_resource(found)), 0u);
  EXPECT_EQ(res::load_resource(0x7FFF), 0u);
  EXPECT_EQ(res::sizeof_resource(0), 0u);
}

}  // namespace
