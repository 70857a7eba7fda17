#pragma once
// The one render device: bring-up with the engine's default render states and the two dynamic vertex
// buffers, display-mode changes at run time, and shutdown. The shell calls SetDisplayMode from AppInit
// and ShutdownRenderDevice from AppShutdown; everything else reaches the device through renderDevice.

#include <cstdint>

#include "device_api/RenderDevice.h"

extern RenderDevice* renderDevice;  // null before SetDisplayMode and after ShutdownRenderDevice
extern uint8_t stencilRequested;    // every mode set asks for a stencil buffer
extern uint8_t stencilShadows;      // a stencil buffer of at least 2 bits was asked for and given
extern uint32_t vertexBuffer3D;     // 32768 Vertex3D, all immediate 3D drawing
extern uint32_t vertexBuffer2D;     // 1024 Vertex2D, screen-space quads
// Stencil shadows are drawn as volumes rather than as the objects' shadows; what darkens the shadows the
// stencil marked (0xAARRGGBB).
extern uint8_t shadowVolumes;
extern uint32_t shadowOverlayColor;
// Blending, blend factors and culling as last sent to the device: bit 31 blending on, bits 20-23 source
// factor, bits 16-19 destination factor, bit 1 two-sided (culling off).
extern uint32_t renderStateWord;
// For drawing code that sends the device its blending or culling itself: the word as it has now sent it.
inline void SetRenderStateWord(uint32_t word) { renderStateWord = word; }

inline constexpr uint32_t kVertexBuffer3DSize = 0x8000;
inline constexpr uint32_t kVertexBuffer2DSize = 1024;
inline constexpr uint32_t kDefaultRenderStateWord = 0x00210000;
// Above this many cached textures a mode change with reload shows the load screen first.
inline constexpr int kLoadScreenTextureCount = 200;

// Creates the device when there is none and sets the wanted mode (videoWidth, videoHeight,
// videoBitDepth, videoFsaa), trying lower adapter levels in turn. Failure is fatal.
void SetDisplayMode(void* window, bool fullscreen);
// Full screen: the first mode of the wanted size and depth (0 any) on an adapter of the wanted level.
// Windowed: the first adapter of that level that can render into a window; mode -1.
bool FindDisplayMode(RenderDevice* pDevice, bool fullscreen, int8_t level, AdapterInfo** ppAdapter, int32_t* pMode,
                     uint32_t width, uint32_t height, uint8_t bitsPerPixel);
void ApplyDefaultRenderStates();
// Switches the current adapter to another of its modes. False, with nothing changed, before bring-up
// or when the device refuses the mode. A passing switch (remember false) leaves the video settings alone.
bool ChangeDisplayMode(int32_t mode, bool fsaa, bool reload, bool remember = true);
// The current adapter's smallest mode at least as large as wanted, nearest in depth; writes its size
// and depth back. -1 (arguments unchanged) when there is none.
int32_t FindBestDisplayMode(uint32_t* pWidth, uint32_t* pHeight, int32_t* pBitsPerPixel);
void ShutdownRenderDevice();
