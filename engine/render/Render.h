// Everything the render module offers, for code that wants it all at once: the renderer
// system, camera and light, meshes and materials, the drawable components, interpolation,
// the overlay and its atlas, frame pacing and image files. The window and GL live in engine/backends.
#pragma once

#include "engine/render/Camera.h"
#include "engine/render/FramePacer.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Interpolate.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/OverlayAtlas.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
