#!/usr/bin/env ruby
# Ruby's own Marshal.load of every dump of a save, as the floor for the reader's walk:
# prints the median seconds of one pass over the whole file.
#
#   ruby marshal_load.rb FILE PASSES
require 'stringio'
require_relative '../tests/fixtures/oracle'

data = File.binread(ARGV[0] || abort('usage: marshal_load.rb FILE PASSES'))
passes = Integer(ARGV[1] || 10)
load_all(data) # defines the save's classes once
times = Array.new(passes) do
  t = Process.clock_gettime(Process::CLOCK_MONOTONIC)
  io = StringIO.new(data)
  Marshal.load(io) until io.eof?
  Process.clock_gettime(Process::CLOCK_MONOTONIC) - t
end
puts times.sort[times.size / 2]
