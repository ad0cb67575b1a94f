// Placeholder until the math module lands.
namespace Engine {}
