// Registers the component types of the game and its libraries with the engine.
namespace Vantage {}
