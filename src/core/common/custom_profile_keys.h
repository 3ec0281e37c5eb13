#pragma once
// The keys of a custom column cross-section, as the profile record (core/geometry's
// CustomProfileRecord), the column sketches and the profile library in the store write and
// read it. In the record's order; the older names are those of earlier payloads.
#include "core/common/key_descriptor.h"

namespace kalvoro::custom_profile_keys {

inline constexpr KeyDescriptor id{.key = "id", .type = KeyType::whole};
inline constexpr KeyDescriptor profile_name{.key = "profile_name", .type = KeyType::text};
inline constexpr KeyDescriptor shape_type{.key = "shape_type", .type = KeyType::text, .text_default = "polygon"};
// The vertices, each a list [x, y].
inline constexpr KeyDescriptor points{.key = "points", .type = KeyType::map};
inline constexpr KeyDescriptor width_m{
    .key = "width_m", .unit = "m", .number_default = 0.4, .range = {0.2}, .older_names = {"width"}};
inline constexpr KeyDescriptor depth_m{
    .key = "depth_m", .unit = "m", .number_default = 0.4, .range = {0.2}, .older_names = {"depth"}};
// The vertex that sits on the column's grid node.
inline constexpr KeyDescriptor insert_node_index{
    .key = "insert_node_index", .type = KeyType::whole, .older_names = {"insertNodeIndex"}};

}  // namespace kalvoro::custom_profile_keys
