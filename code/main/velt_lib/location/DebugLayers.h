#pragma once
// The location's debug drawing over its passes, by its editor's debugDrawFlags: 1 the vertex normals and the shores'
// wave emitters, 2 the grid lines, 4 the game-object buckets, 8 the object buckets; and, with a vertex picked,
// every vertex the editor's brush reaches marked with its weight.

struct EditorState;
class TerrainBrushes;
class TerrainGrid;

void DrawDebugLayers(const TerrainGrid& grid, const TerrainBrushes& brushes, const EditorState& editor);
