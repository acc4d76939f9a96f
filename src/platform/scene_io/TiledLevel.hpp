#pragma once
// Levels made in the Tiled map editor (JSON map format, .tmj), turned into scene objects.
//
// A scene object with "level": "levels/level_00.tmj" gets one child per map layer:
// - a tile layer becomes an object holding one sprite per tile and, for solid tiles, a few
//   BoxCollider2D components covering merged rectangles of neighbouring tiles (one static
//   body for the whole layer). A tile is solid when its tileset tile has the bool property
//   "solid", or when the layer has "collides" = true and the tile does not say "solid" false.
//   Layer properties: "layer" (layer name for the tiles), "tag", "sortingOrder".
// - an object layer becomes an object holding one prefab instance per map object, chosen by
//   the object's class ("coin" -> prefabs/coin.json, or the string property "prefab"), placed
//   at the object's centre and scaled by its size in tiles. Properties "tag", "layer" and
//   "active" set those of the instance; every other property sets a field of a component on
//   the prefab's root ("field", or "Type.field" to pick the component; "field[0]",
//   "field[1]"... fill a list). Object properties become references to the objects made for
//   the map objects they name; file properties are paths relative to the map.
// One tile is one world unit; y points up with the map's bottom row at y = 0. Tilesets are
// image collections, embedded or in .tsj files inside the assets folder.

#include <string>

#include "platform/scene_io/SceneLoader.hpp"

namespace lh {

/// Lets scene files use the "level" key.
void RegisterTiledLevels(SceneLoader& loader);

/// Builds the children that the map `relativePath` (inside the assets folder) makes under the
/// level root `root`, through `builder`. Throws SceneError naming file, layer, object and
/// property; no other exception leaves it.
void BuildTiledLevel(SceneLoader& loader, const std::string& relativePath, GameObject& root,
                     SceneLoader::ChildBuilder& builder);

}  // namespace lh
