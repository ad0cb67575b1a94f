// Placeholder: replaced by the scene graph.
namespace Engine {}
