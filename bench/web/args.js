// The bench scripts' command lines: `flag('--x')` and `value('--x', default)` take what they read out
// of `argv`; what is left are the positional arguments.
'use strict';
module.exports = function (argv) {
  return {
    argv: argv,
    flag: function (name) { const i = argv.indexOf(name); if (i >= 0) argv.splice(i, 1); return i >= 0; },
    value: function (name, def) {
      const i = argv.indexOf(name);
      if (i < 0) return def;
      if (i + 1 >= argv.length) throw new Error(name + ' needs a value');
      const v = argv[i + 1];
      argv.splice(i, 2);
      return v;
    },
  };
};
