#include "level/ChunkCamera.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/GameManager.h"

void ChunkCamera::OnStart() {
    m_camera = Owner().GetComponent<Engine::Camera>();
    if (GameManager* game = GameManager::Instance())
        game->UpdateCanvasCamera(m_camera.Get());
}
