#!/usr/bin/perl
# An independent AT client (Device::Gsm on Device::Modem) against the
# simulator's modem: prints one line per step, "<step> <result>", with
# control characters of answers shown as \r and \n.
#   gsm_client.pl PORT LOGFILE session|dial|call
use strict;
use warnings;
use Device::Gsm;
use Time::HiRes qw(sleep time);

my ($port, $logfile, $scenario) = @ARGV;
$| = 1;

sub shown {
    my ($text) = @_;
    $text = '' unless defined $text;
    $text =~ s/\r/\\r/g;
    $text =~ s/\n/\\n/g;
    return $text;
}

# The bytes that arrive within `seconds`, until one of them is a CR.
sub read_frame {
    my ($gsm, $seconds) = @_;
    my $got = '';
    my $end = time() + $seconds;
    while (time() < $end && $got !~ /\r/) {
        my ($count, $bytes) = $gsm->port->read(255);
        $got .= $bytes if $count;
    }
    return $got;
}

my $gsm = Device::Gsm->new(port => $port, log => "file,$logfile", loglevel => 'debug');
$gsm->connect(baudrate => 19200) or die "no connection\n";
print "connect ok\n";

if ($scenario eq 'session') {
    print "register ", ($gsm->register() ? 1 : 0), "\n";
    print "manufacturer ", shown($gsm->manufacturer()), "\n";
    print "model ", shown($gsm->model()), "\n";
    print "signal ", shown($gsm->signal_quality()), "\n";
    my ($name, $code) = $gsm->network();
    print "network ", shown($code), "\n";
    my ($ok, $answer) = $gsm->dial('123');
    print "dial $ok ", shown($answer), "\n";
    # A device frame (GetProtocol) through the call, and its reply.
    $gsm->atsend("\x07\x08\r");
    print "frame ", uc(unpack('H*', read_frame($gsm, 2))), "\n";
    # An escape sent 0.5 s after data is data.
    sleep(0.5);
    $gsm->atsend('+++');
    print "early escape ", shown($gsm->answer(qr/OK/, 1500)), "\n";
    # After 1.2 s of silence it counts.
    sleep(1.2);
    $gsm->atsend('+++');
    print "escape ", shown($gsm->answer(qr/OK/, 3000)), "\n";
    $gsm->atsend("AT+CLCC\r");
    print "calls ", shown($gsm->answer()), "\n";
    print "hangup ", shown($gsm->hangup()), "\n";
    $gsm->atsend("AT+CLCC\r");
    print "calls ", shown($gsm->answer()), "\n";
} elsif ($scenario eq 'call') {
    # A data call to the device behind the modem, a frame, and the end.
    my ($ok, $answer) = $gsm->dial('123', 10);
    print "dial $ok ", shown($answer), "\n";
    $gsm->atsend("\x07\x08\r");
    print "frame ", uc(unpack('H*', read_frame($gsm, 2))), "\n";
    sleep(1.2);
    $gsm->atsend('+++');
    print "escape ", shown($gsm->answer(qr/OK/, 3000)), "\n";
    print "hangup ", shown($gsm->hangup()), "\n";
} elsif ($scenario eq 'dial') {
    $gsm->atsend("AT+CMEE=1\r");
    $gsm->answer();
    my ($ok, $answer) = $gsm->dial('123', 10);
    print "dial $ok ", shown($answer), "\n";
}
$gsm->disconnect();
