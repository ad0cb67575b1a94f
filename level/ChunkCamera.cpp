/*
 * Passes the owner object's camera to the game flow when the component starts.
 */
#include "level/ChunkCamera.h"

#include "base/GameFlow.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

void ChunkCamera::OnStart() {
    m_camera = Owner().GetComponent<Engine::Camera>();
    // If this gives null, only the hand-over is skipped; m_camera stays set.
    if (GameFlow* game = GameFlow::Required("ChunkCamera '" + Owner().Name() +
                                            "': the canvas does not get the level's camera"))
        game->UpdateCanvasCamera(m_camera.Get());
}
