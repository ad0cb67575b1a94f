// Placeholder until the platform module lands.
namespace Engine {}
