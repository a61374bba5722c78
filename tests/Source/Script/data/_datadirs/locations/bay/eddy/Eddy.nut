// The eddy's script: it runs ::eddyLoop where ::eddyAt says, and counts its updates.
class Eddy {
  level = null;
  updates = 0;

  constructor(board) {
    level = board;
    ::eddy <- this;
    if (::eddyAt == "constructor") ::eddyLoop();
  }
  function onUpdate(dt) {
    updates++;
    if (::eddyAt == "update") ::eddyLoop();
    if (::eddyAt == "thread") newthread(::eddyLoop).call();
  }
}
