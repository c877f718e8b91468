# Sourced by the browser-build scripts. Debian's emscripten runs its optimiser with node and
# needs Debian's own JavaScript modules; where another node comes first on the PATH it cannot find
# them unless NODE_PATH names their folder.
if [ -d /usr/share/nodejs ]; then
  case ":${NODE_PATH:-}:" in
    *:/usr/share/nodejs:*) ;;
    *) export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" ;;
  esac
fi
