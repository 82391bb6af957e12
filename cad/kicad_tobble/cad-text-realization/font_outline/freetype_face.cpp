#include "cad/kicad_tobble/cad-text-realization/font_outline/freetype_face.hpp"

#include FT_TRUETYPE_TABLES_H

namespace text::font_outline {

std::shared_ptr<FreeTypeFace> FreeTypeFace::open(std::span<const std::uint8_t> bytes,
                                                 std::uint32_t face_index) {
  // FreeType takes a signed face index whose upper half selects named instances; an index that
  // does not fit its lower 16 bits cannot name a face.
  if (face_index > 0xFFFF) return nullptr;
  std::shared_ptr<FreeTypeFace> result(new FreeTypeFace());
  if (FT_Init_FreeType(&result->library_) != 0) {
    result->library_ = nullptr;
    return nullptr;
  }
  if (FT_New_Memory_Face(result->library_, bytes.data(), static_cast<FT_Long>(bytes.size()),
                         static_cast<FT_Long>(face_index), &result->face_) != 0) {
    result->face_ = nullptr;
    return nullptr;
  }
  return result;
}

FreeTypeFace::~FreeTypeFace() {
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

std::optional<std::vector<std::uint8_t>> FreeTypeFace::table(std::uint32_t tag) const {
  std::lock_guard guard(lock_);
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &length) != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(length);
  if (length > 0 && FT_Load_Sfnt_Table(face_, tag, 0, bytes.data(), &length) != 0) {
    return std::nullopt;
  }
  return bytes;
}

FvarAxes read_fvar_axes(const FreeTypeFace& face) {
  FvarAxes result;
  const auto table = face.table(make_tag('f', 'v', 'a', 'r'));
  if (!table) return result;
  const std::vector<std::uint8_t>& t = *table;
  if (t.size() < 16) {
    result.status = FvarStatus::too_short;
    return result;
  }
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint32_t>((t[at] << 8) | t[at + 1]);
  };
  const auto u32 = [&](std::size_t at) {
    return (static_cast<std::uint32_t>(t[at]) << 24) |
           (static_cast<std::uint32_t>(t[at + 1]) << 16) |
           (static_cast<std::uint32_t>(t[at + 2]) << 8) | static_cast<std::uint32_t>(t[at + 3]);
  };
  const auto fixed = [&](std::size_t at) {
    return static_cast<double>(static_cast<std::int32_t>(u32(at))) / 65536.0;
  };
  const std::size_t axes_offset = u16(4);
  const std::size_t axis_count = u16(8);
  const std::size_t axis_size = u16(10);
  if (axis_count > 0 && (axis_size < 20 || axes_offset + axis_count * axis_size > t.size())) {
    result.status = FvarStatus::malformed;
    return result;
  }
  for (std::size_t i = 0; i < axis_count; ++i) {
    const std::size_t at = axes_offset + i * axis_size;
    result.axes.push_back(VariationAxis{u32(at), fixed(at + 4), fixed(at + 8), fixed(at + 12)});
  }
  result.status = FvarStatus::ok;
  return result;
}

}  // namespace text::font_outline
